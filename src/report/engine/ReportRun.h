#pragma once

#include "NameIdentityCache.h"
#include "RecordSource.h"
#include "ReportFormulas.h"
#include "SectionOrder.h"
#include "formula/Formula.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace engine
{

class Report;
struct SubreportLink;

// One report (or subreport) being laid out: its records read, selected and sorted, its
// formulas parsed once, and the group and summary values of the records being laid out.
// Callers name the record every formula is evaluated for: a position among the analysed
// records. Only summaries and group values are kept per group; formula values are kept for
// one record only.
class ReportRun final : public FormulaContext
{
public:
    ReportRun(const Report &report, QDateTime printTime);

    // Registers the formulas, reads the data, applies the selection and sorts; the result is
    // order().
    void prepare();
    const std::vector<int> &order() const { return m_order; }
    // Records of order() whose values of the links' subreport side equal `values`.
    std::vector<int> matching(const std::vector<SubreportLink> &links, const QVariantList &values);

    // Groups and summaries over `records` (in that order); positions below count in it.
    void analyse(std::vector<int> records);
    int recordTotal() const { return static_cast<int>(m_records.size()); }
    int groupLevels() const { return m_sections.groupLevels(); }
    int groupInstance(int position, int level) const;
    QVariant groupValue(int level, int instance) const { return m_groupValues[level][instance]; }
    // The first and last positions of group `instance` at `level`.
    int groupFirst(int level, int instance) const { return m_groupFirst[level][instance]; }
    int groupLast(int level, int instance) const;
    // A group's value as text: "03/2024" for a month, "1º trimestre de 2024" for a quarter,
    // "2024" for a year, the first day for a week, the formatted value otherwise.
    QString groupName(int level, int instance) const;
    // Goes up with every analyse(), so what was kept for earlier records can be told apart.
    quint64 analysis() const { return m_analysis; }

    void setPage(int page, int totalPages);

    // The value of `formula` for the analysed record at `position` (-1: no record) on the
    // current page.
    QVariant evaluate(const Formula &formula, int position);
    const ReportFormulas &formulas() const { return m_formulas; }
    const SectionOrder &sections() const { return m_sections; }
    bool usesTotalPageCount() const { return m_formulas.usesTotalPageCount(); }

    // Orders values as sorting does: nulls first, numbers, dates and texts by value.
    static int compareValues(const QVariant &a, const QVariant &b);
    // Texts in Brazilian Portuguese order, letter case told apart.
    static const QCollator &collator();

private:
    struct SummarySlot {
        int formula = 0;
        int index = 0;
        int level = -1; // -1 for the whole report
        SummaryFunction function = SummaryFunction::Sum;
    };

    // The four steps of prepare().
    void registerFormulas();
    void setUpSummaries();
    void select();
    void sort();

    // One pass over the analysed records: their groups and, with `summaries`, their summaries.
    void walk(bool summaries);
    // Orders the groups that have a sortBy and keeps the first `top`, gathering the rest
    // under `others`; walk() has found the groups of the records as they came.
    void arrangeGroups();
    struct Arrangement {
        std::vector<int> positions; // positions of the walked records, in their new order
        std::vector<char> others;   // position-major: under the others group of that level
    };
    void arrange(int level, int first, int last, std::vector<char> &under, Arrangement &out);

    int levelFor(const SummaryRef &ref, const Formula &formula) const;
    QVariant groupKey(int level);
    QVariant value(int formula) { return m_formulas.at(formula).evaluate(*this); }
    // The record the formula context reads while a formula is evaluated.
    void moveTo(int position);
    void moveToRecord(int record); // before analysis: no position

    QVariant fieldValue(const QString &table, const QString &field) override;
    QVariant fieldValueAt(const QString &table, const QString &field, int offset) override;
    QVariant groupName(int level) override;
    QVariant formulaValue(const QString &name) override;
    QVariant parameterValue(const QString &name) override;
    QVariant summaryValue(const Formula &formula, int index) override;
    QVariant specialValue(const QString &name) override;
    QDate currentDate() override { return m_printTime.date(); }

    const Report &m_report;
    QDateTime m_printTime;
    SectionOrder m_sections;
    ReportFormulas m_formulas;
    RecordSource m_source;
    std::vector<int> m_order;
    std::vector<int> m_records;

    std::vector<SummarySlot> m_slots;
    std::vector<int> m_firstSlot; // by formula number; -1 for a formula without summaries
    std::vector<std::vector<QVariant>> m_summaryValues; // slot, instance
    bool m_summariesReady = false;

    std::vector<int> m_groupInstance; // position-major
    std::vector<std::vector<QVariant>> m_groupValues;
    std::vector<std::vector<int>> m_groupFirst; // level, instance
    std::vector<char> m_others; // position-major: gathered under `others`; empty when none are
    quint64 m_analysis = 0;

    RecordSource::Slot slotOf(const QString &table, const QString &field);
    NameIdentityCache<RecordSource::Slot> m_fieldSlots; // table, field
    NameIdentityCache<int> m_formulaNamed;              // formula fields by the names formulas use

    // The values of formula fields ({@Name}) are cached, so a formula that several objects or
    // other formulas read is evaluated once per record and page. Each value is kept with the
    // stamp it was computed under; m_stamp stands for the record and page that formulas read
    // now and goes up whenever either changes, which makes every cached value stale at once
    // without touching the cache. m_evaluating marks formulas under way, to report a cycle.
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
