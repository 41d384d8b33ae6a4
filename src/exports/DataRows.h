#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace exports
{

// A column of a report's data: its title and what its values are.
struct DataColumn {
    enum class Type { Text, Number, Currency, Date, DateTime, Boolean };
    QString title;
    Type type = Type::Text;
};

// A report's data as rows of values, one per detail line, read in one pass so that no
// export has to hold them all.
class DataRows
{
public:
    virtual ~DataRows() = default;
    virtual QList<DataColumn> columns() const = 0;
    // The number of rows, when known before the pass (for progress); -1 otherwise.
    virtual int rowCountHint() const { return -1; }
    // Calls `visit` with each row in order; stops when it returns false. False when the
    // pass was stopped.
    virtual bool forEachRow(const std::function<bool(const QVariantList &row)> &visit) const = 0;
};

// Rows held in memory: for tests and small tables.
class DataTable final : public DataRows
{
public:
    QList<DataColumn> cols;
    QList<QVariantList> rows;

    QList<DataColumn> columns() const override { return cols; }
    int rowCountHint() const override { return int(rows.size()); }
    bool forEachRow(const std::function<bool(const QVariantList &)> &visit) const override;
};

// How a value is written as text in a Brazilian spreadsheet: decimal comma, no grouping,
// dates dd/MM/yyyy, booleans "Sim"/"Não".
QString brazilianText(const QVariant &value, DataColumn::Type type);

} // namespace exports
