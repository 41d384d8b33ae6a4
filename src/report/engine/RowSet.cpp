/*
 * A column-major in-memory row set: each column's values live in their own ColumnValues, with the
 * row count kept apart and a cursor index for the data-object operations. Columns must all be
 * declared before the first row, whether rows come from a query, from addRow, or column by column
 * with endRow(). Cursor reads check the column and the end of data and raise InvalidIndex when
 * either is out of range.
 */
#include "RowSet.h"

#include "EngineError.h"
#include "formula/Interruption.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace engine
{

// One empty ColumnValues per given column, so m_values and m_columns share indexes from the start.
RowSet::RowSet(QList<Column> columns)
    : m_columns(std::move(columns)), m_values(static_cast<std::size_t>(m_columns.size()))
{
}

std::shared_ptr<RowSet> RowSet::fromQuery(QSqlQuery &query)
{
    // Columns are declared before the loop below, since addColumn raises once any row exists.
    auto rows = std::make_shared<RowSet>();
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        rows->addColumn(record.fieldName(i), typeCodeFor(record.field(i).metaType().id()));
    const int n = record.count();
    while (query.next()) {
        // Called before a row's values are appended, so an interruption raised here leaves no
        // half-filled row.
        Interruption::checkpoint();
        for (int i = 0; i < n; ++i)
            rows->m_values[static_cast<std::size_t>(i)].append(query.value(i));
        ++rows->m_rowCount;
    }
    return rows;
}

// Unlisted meta types fall back to String, and Currency is never returned; for example Int maps to
// Long and UChar to Byte, not Integer.
short RowSet::typeCodeFor(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::Char: return Integer;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Long;
    case QMetaType::Float: return Single;
    case QMetaType::Double: return Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return Date;
    case QMetaType::Bool: return Boolean;
    case QMetaType::UChar:
    case QMetaType::QByteArray: return Byte;
    default: return String;
    }
}

void RowSet::addColumn(const QString &name, short type)
{
    // Adding a column after rows would leave the new column shorter than the others.
    if (m_rowCount > 0)
        raise(InvalidArgument, QStringLiteral("Não é possível acrescentar a coluna '%1' a um "
                                              "conjunto de linhas que já tem linhas.")
                                   .arg(name));
    m_columns.append(Column{name, type});
    m_values.emplace_back();
}

void RowSet::addRow(const QList<QVariant> &values)
{
    // A row with too many or too few values would misalign the columns, so it is refused before
    // anything is appended.
    if (values.size() != m_columns.size()) {
        raise(InvalidArgument,
              QStringLiteral("A linha tem %1 valor(es), mas o conjunto de linhas tem %2 coluna(s).")
                  .arg(values.size())
                  .arg(m_columns.size()));
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values[static_cast<std::size_t>(i)].append(values[i]);
    ++m_rowCount;
}

int RowSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // With duplicate names differing only in case, the first column wins.
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void RowSet::setValue(int row, int column, const QVariant &value)
{
    // Row and column are not checked here; callers keep both in range.
    m_values[static_cast<std::size_t>(column)].set(static_cast<std::size_t>(row), value);
}

void RowSet::convertColumn(int column, short type,
                           const std::function<QVariant(int, const QVariant &)> &convert)
{
    ColumnValues &values = m_values[static_cast<std::size_t>(column)];
    // The row index is handed to `convert` as an int, matching the public signature.
    values = values.converted(
        [&](std::size_t row, const QVariant &value) { return convert(int(row), value); });
    m_columns[column].type = type;
}

std::shared_ptr<RowSet> RowSet::permuted(const std::vector<int> &rows) const
{
    // The new set copies the column definitions; its row count follows rows.size(), not this
    // set's.
    auto out = std::make_shared<RowSet>(m_columns);
    for (std::size_t c = 0; c < m_values.size(); ++c)
        out->m_values[c] = m_values[c].permuted(rows);
    out->m_rowCount = static_cast<int>(rows.size());
    return out;
}

void RowSet::MoveNext()
{
    // The cursor stops at rowCount(); moving past it raises instead of wrapping.
    if (EndOfData())
        raise(InvalidIndex,
              QStringLiteral("Não há próxima linha: o fim dos dados já foi alcançado."));
    ++m_current;
}

void RowSet::checkColumn(int column) const
{
    // With 3 columns only 0 to 2 pass; 3 or -1 raises.
    if (column < 0 || column >= columnCount()) {
        raise(InvalidIndex, QStringLiteral("Coluna %1 inválida: o conjunto de linhas tem %2 "
                                           "coluna(s), numeradas a partir de 0.")
                                .arg(column)
                                .arg(columnCount()));
    }
}

QString RowSet::FieldName(int column) const
{
    checkColumn(column);
    return m_columns[column].name;
}

short RowSet::FieldType(short column) const
{
    checkColumn(column);
    return m_columns[column].type;
}

QVariant RowSet::FieldValue(int column) const
{
    checkColumn(column);
    if (EndOfData())
        raise(InvalidIndex,
              QStringLiteral("Não há linha atual: o fim dos dados já foi alcançado."));
    return value(m_current, column);
}

} // namespace engine
