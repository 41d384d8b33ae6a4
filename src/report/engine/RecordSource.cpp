/*
 * Joins a report's tables into records. The first table gives one record per row, and each link
 * fills one column of a flat record-by-table matrix with the matching row of another table, or -1.
 * load() reads the main table and then follows the links in their order, so a link may only start
 * from a table already reached. reorder() permutes the records by a sort order. resolve() turns a
 * table and field name into a slot, and value() reads that slot for a record through the matrix.
 */
#include "RecordSource.h"

#include <cmath>

#include "EngineError.h"
#include "Report.h"
#include "RowSet.h"
#include "TableReader.h"

#include <QHash>

namespace engine
{

namespace
{

QString keyOf(const QVariant &value)
{
    // A null key never matches, because both the index build and rowFor skip null keys.
    if (value.isNull())
        return {};
    if (!isNumericVariant(value) && value.typeId() != QMetaType::Bool)
        return value.toString();
    // A number keys as its text, so that it finds a text of the same digits too; whole
    // numbers, by far the most usual keys, take the short way.
    const double d = value.toDouble();
    // Whole values below 9e15, where doubles are still exact, print without a decimal part, so
    // 42.0, the integer 42 and the text "42" share one key, and a boolean keys as 1 or 0. Other
    // numbers use 17 significant digits.
    if (d == std::floor(d) && std::abs(d) < 9.0e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 17);
}

} // namespace

void RecordSource::load(const Report &report)
{
    const auto &tables = report.Database().Tables();
    const int count = tables.Count();
    m_names.clear();
    // An entry stays null until its table is reached, either as the main table or through a link.
    m_tables.assign(static_cast<std::size_t>(count), nullptr);
    for (const auto &table : tables)
        m_names.push_back(table->Name());
    auto indexOf = [&](const QString &name) {
        for (int i = 0; i < count; ++i) {
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    // Item() counts from 1, so table index i is Item(i + 1).
    m_tables[0] = TableReader::read(report, *tables.Item(1));
    m_recordTotal = m_tables[0]->rowCount();
    // Each record has count entries. Entry 0 is its main-table row, and the others are a linked
    // row or -1. With 3 tables, record 2's entries start at position 6.
    m_rows.assign(static_cast<std::size_t>(m_recordTotal) * count, -1);
    for (int r = 0; r < m_recordTotal; ++r)
        m_rows[static_cast<std::size_t>(r) * count] = r;

    // A link's source must already be reached and its target must not be, else DatabaseError is
    // raised.
    for (const TableLink &link : report.m_links) {
        const int from = indexOf(link.fromTable);
        const int to = indexOf(link.toTable);
        if (!m_tables[from])
            raise(DatabaseError,
                  QStringLiteral("A ligação %1.%2 → %3.%4 parte de uma tabela que ainda não está "
                                 "ligada à tabela principal '%5'.")
                      .arg(link.fromTable, link.fromField, link.toTable, link.toField, m_names[0]));
        if (m_tables[to])
            raise(DatabaseError,
                  QStringLiteral("A tabela '%1' é ligada mais de uma vez.").arg(link.toTable));
        m_tables[to] = TableReader::read(report, *tables.Item(to + 1));
        const RowSet &fromRows = *m_tables[from];
        const RowSet &toRows = *m_tables[to];
        const int fromColumn = fromRows.columnIndex(link.fromField);
        const int toColumn = toRows.columnIndex(link.toField);
        if (fromColumn < 0 || toColumn < 0) {
            raise(DatabaseError,
                  QStringLiteral("A ligação %1.%2 → %3.%4 usa um campo que não existe.")
                      .arg(link.fromTable, link.fromField, link.toTable, link.toField));
        }
        QHash<QString, int> index;
        // Filling from the last row back lets an earlier row with the same key overwrite a later
        // one.
        for (int r = toRows.rowCount() - 1; r >= 0; --r) {
            const QString key = keyOf(toRows.value(r, toColumn));
            if (!key.isNull())
                index.insert(key, r); // the first matching row wins
        }
        // Links are mostly on whole numbers that repeat (an id per region, per customer):
        // the row each one finds is looked up through its text once.
        QHash<qint64, int> byWhole;
        const auto rowFor = [&](const QVariant &value) {
            const QString key = keyOf(value);
            return key.isNull() ? -1 : index.value(key, -1);
        };
        for (int rec = 0; rec < m_recordTotal; ++rec) {
            const int fromRow = m_rows[static_cast<std::size_t>(rec) * count + from];
            // A record with no row in the source table gets no row in the target, which stays -1.
            if (fromRow < 0)
                continue;
            const QVariant value = fromRows.value(fromRow, fromColumn);
            int row = -1;
            // Only 64-bit integer values use the cache, and the stored integer is read directly as
            // its key.
            if (value.typeId() == QMetaType::LongLong && !value.isNull()) {
                const qint64 whole = *static_cast<const qlonglong *>(value.constData());
                auto found = byWhole.constFind(whole);
                if (found == byWhole.cend())
                    found = byWhole.insert(whole, rowFor(value));
                row = *found;
            } else {
                row = rowFor(value);
            }
            m_rows[static_cast<std::size_t>(rec) * count + to] = row;
        }
    }
}

void RecordSource::reorder(const std::vector<int> &order)
{
    const std::size_t count = m_names.size();
    // order[i] is the old record that becomes record i. Linked entries move with their record, and
    // the main rows are gathered into mainRows for the permuted row set.
    std::vector<int> mainRows(order.size());
    std::vector<int> rows(order.size() * count);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = std::size_t(order[i]) * count;
        mainRows[i] = m_rows[from];
        // After permuting, main row i belongs to record i, so entry 0 is simply i.
        rows[i * count] = int(i);
        for (std::size_t t = 1; t < count; ++t)
            rows[i * count + t] = m_rows[from + t];
    }
    // A new row set: the first table's may be the caller's own (SetDataSource).
    m_tables[0] = m_tables[0]->permuted(mainRows);
    m_rows = std::move(rows);
    m_recordTotal = int(order.size());
}

RecordSource::Slot RecordSource::resolve(const QString &table, const QString &field) const
{
    // Table names match case-insensitively, as in load().
    for (int i = 0; i < static_cast<int>(m_names.size()); ++i) {
        if (m_names[i].compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (!m_tables[i]) {
            raise(FormulaEvaluation,
                  QStringLiteral(
                      "A tabela '%1' não está ligada à tabela principal '%2' (veja 'links').")
                      .arg(table, m_names[0]));
        }
        const int column = m_tables[i]->columnIndex(field);
        if (column < 0)
            raise(FormulaEvaluation,
                  QStringLiteral("O campo {%1.%2} não existe na tabela '%1'.").arg(table, field));
        return {i, column};
    }
    // Reached only when no table has this name.
    raise(FormulaEvaluation,
          QStringLiteral("O campo {%1.%2} se refere a uma tabela que o relatório não tem.")
              .arg(table, field));
}

QVariant RecordSource::value(int record, Slot slot) const
{
    // A -1 entry, from an unmatched link, reads as an invalid QVariant.
    const int row = m_rows[static_cast<std::size_t>(record) * m_names.size() + slot.table];
    return row < 0 ? QVariant() : m_tables[slot.table]->value(row, slot.column);
}

} // namespace engine
