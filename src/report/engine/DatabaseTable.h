#pragma once

#include "RowSet.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace engine
{

// One table of a report: where its rows come from.
class DatabaseTable final
{
public:
    // Type 2 marks a table read from a database at its location.
    enum TableType : int { DataSourceTable = 1, DatabaseTableType = 2 };

    DatabaseTable(QString name, int type, QString location, QString source, QString query);

    QString Name() const { return m_name; }
    int Type() const { return m_type; }
    QString Location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }
    // The database table it reads, and the query that replaces it when given.
    QString source() const { return m_source; }
    QString query() const { return m_query; }

    // The table reads its rows from `data` from now on: a std::shared_ptr<RowSet> (directly
    // or in a QVariant) or a list of rows, each a QVariantMap of column to value.
    void SetDataSource(const QVariant &data, short tag = 3);
    void SetDataSource(std::shared_ptr<RowSet> rows, short tag = 3);
    std::shared_ptr<RowSet> dataSource() const { return m_rows; }

private:
    QString m_name;
    int m_type;
    QString m_location;
    QString m_source;
    QString m_query;
    std::shared_ptr<RowSet> m_rows;
};

} // namespace engine
