#pragma once

#include "RecordSource.h"
#include "formula/Formula.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace engine {

class Report;
class ReportObject;
class Section;

// One report (or subreport) being laid out: its records read, selected and sorted, its
// formulas parsed once, and the group and summary values of the records being laid out.
// It is the formula context: formulas read the record at the current position.
// Only summaries and group values are kept per group; formula values are kept for the
// current record only.
class ReportRun final : public FormulaContext
{
public:
    ReportRun(const Report &report, QDateTime printTime);

    // Reads the data, applies the selection and sorts; the result is order().
    void prepare();
    const std::vector<int> &order() const { return m_order; }
    // Records of order() whose link fields equal `values` (subreports).
    std::vector<int> matching(const std::vector<Formula> &linkFields, const QVariantList &values);

    // Groups and summaries over `records` (in that order); positions below count in it.
    void analyse(std::vector<int> records);
    int recordTotal() const { return static_cast<int>(m_records.size()); }
    int groupLevels() const { return static_cast<int>(m_groupFormulas.size()); }
    int groupInstance(int position, int level) const;
    QVariant groupValue(int level, int instance) const { return m_groupValues[level][instance]; }

    void setPosition(int position);
    int position() const { return m_position; }
    void setPage(int page, int totalPages);

    QVariant evaluate(const Formula &formula) { return formula.evaluate(*this); }
    // The formula of an object, or of a subreport link (keyed by the link's address).
    const Formula &formulaOf(const void *owner);
    const Formula *sectionCondition(const Section *section);
    bool usesTotalPageCount() const { return m_usesTotalPages; }

    QVariant fieldValue(const QString &table, const QString &field) override;
    QVariant formulaValue(const QString &name) override;
    QVariant parameterValue(const QString &name) override;
    QVariant summaryValue(const Formula &formula, int index) override;
    QVariant specialValue(const QString &name) override;
    QDate currentDate() override { return m_printTime.date(); }

    // Orders values as sorting does: nulls first, numbers, dates and texts by value.
    static int compareValues(const QVariant &a, const QVariant &b);

private:
    struct SummarySlot
    {
        int formula = 0;
        int index = 0;
        int level = -1; // -1 for the whole report
        SummaryFunction function = SummaryFunction::Sum;
    };

    int addFormula(const QString &name, const QString &text);
    void setRecord(int record);
    int levelFor(const SummaryRef &ref, const Formula &formula) const;

    const Report &m_report;
    QDateTime m_printTime;
    RecordSource m_source;
    std::vector<int> m_order;
    std::vector<int> m_records;

    std::vector<Formula> m_formulas;
    QHash<QString, int> m_byName;        // formulas by their unique name
    QHash<QString, int> m_named;         // formula fields, by lower-case name
    QHash<const void *, int> m_byOwner;  // object and section formulas
    std::vector<int> m_groupFormulas;
    std::vector<std::pair<int, bool>> m_sortFormulas; // formula, descending
    int m_selection = -1;
    bool m_usesTotalPages = false;

    std::vector<SummarySlot> m_slots;
    QHash<QString, int> m_firstSlot; // by formula name
    std::vector<std::vector<QVariant>> m_summaryValues; // slot, instance
    bool m_summariesReady = false;

    std::vector<int> m_groupInstance; // position-major
    std::vector<std::vector<QVariant>> m_groupValues;

    QHash<QString, RecordSource::Slot> m_fieldSlots;
    std::vector<QVariant> m_cache;
    std::vector<quint64> m_cacheStamp;
    std::vector<char> m_evaluating;
    quint64 m_stamp = 1;
    int m_record = -1;
    int m_position = -1;
    int m_page = 0;
    int m_totalPages = 0;

    QHash<QString, QHash<QString, std::vector<int>>> m_linkIndex;
};

} // namespace engine
