#pragma once

#include "ColumnValues.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace engine
{

// An in-memory set of rows: what a table reads from a database, or what a caller hands a
// table with SetDataSource. Its cursor operations are those of the classic data object.
class RowSet final
{
public:
    // Field type codes of the classic data object.
    enum TypeCode : short {
        Integer = 2,
        Long = 3,
        Single = 4,
        Double = 5,
        Currency = 6,
        Date = 7,
        String = 8,
        Boolean = 11,
        Byte = 17,
    };

    struct Column {
        QString name;
        short type = String;
    };

    RowSet() = default;
    explicit RowSet(QList<Column> columns);

    // Reads every remaining row of an executed query.
    static std::shared_ptr<RowSet> fromQuery(QSqlQuery &query);
    // The code for a value's type (Qt meta type id).
    static short typeCodeFor(int metaTypeId);

    void addColumn(const QString &name, short type);
    // A row must have one value per column; raises InvalidArgument otherwise.
    void addRow(const QList<QVariant> &values);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rowCount; }
    const QList<Column> &columns() const { return m_columns; }
    // Column by name, letters compared without case; -1 when absent.
    int columnIndex(const QString &name) const;
    QVariant value(int row, int column) const
    {
        return m_values[static_cast<std::size_t>(column)].at(static_cast<std::size_t>(row));
    }
    void setColumnType(int column, short type) { m_columns[column].type = type; }
    void setValue(int row, int column, const QVariant &value);
    // Replaces every value of a column with what `convert` makes of it (row, value) and sets
    // the column's type; the values are kept as compactly as the new ones allow. A text is
    // converted once, at the first row that holds it.
    void convertColumn(int column, short type,
                       const std::function<QVariant(int, const QVariant &)> &convert);

    // A row set of the rows at `rows`, in that order.
    std::shared_ptr<RowSet> permuted(const std::vector<int> &rows) const;

    // For a reader that fills a row column by column: one value into each column, then
    // endRow().
    ColumnValues &columnValues(int column) { return m_values[static_cast<std::size_t>(column)]; }
    void endRow() { ++m_rowCount; }

    // The data-object operations.
    short ColumnCount() const { return static_cast<short>(columnCount()); }
    void MoveFirst() { m_current = 0; }
    bool EndOfData() const { return m_current >= rowCount(); }
    void MoveNext();
    QString FieldName(int column) const;
    short FieldType(short column) const;
    QVariant FieldValue(int column) const;

private:
    void checkColumn(int column) const;

    QList<Column> m_columns;
    std::vector<ColumnValues> m_values; // column by column
    int m_rowCount = 0;
    int m_current = 0;
};

} // namespace engine

Q_DECLARE_METATYPE(std::shared_ptr<engine::RowSet>)
