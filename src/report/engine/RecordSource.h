#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine
{

class Report;
class RowSet;

// The records of a report: each row of its first table joined with the rows its links
// find in the other tables (a left join: a missing row reads as nulls).
class RecordSource final
{
public:
    struct Slot {
        int table = -1;
        int column = -1;
    };

    void load(const Report &report);

    int recordTotal() const { return m_recordTotal; }
    // Keeps only the records `order` names, record order[i] becoming record i, with the
    // first table's rows moved to that order: records read in order then read its memory
    // in order too (a sorted million-record report read them all over the place).
    void reorder(const std::vector<int> &order);
    // Raises FormulaEvaluation for a table or field the report does not read.
    Slot resolve(const QString &table, const QString &field) const;
    QVariant value(int record, Slot slot) const;

private:
    std::vector<QString> m_names;
    std::vector<std::shared_ptr<RowSet>> m_tables; // null for tables no link reaches
    std::vector<int> m_rows; // record-major: the row of each table, -1 for none
    int m_recordTotal = 0;
};

} // namespace engine
