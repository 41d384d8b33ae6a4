#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSqlQuery;

namespace engine
{

class DatabaseTable;
class Report;

// What a table reads from its database: its query with the values of the report parameters
// the query names (:Nome), or every row of a database table. Plain values, so that the read
// can run on another thread than the report's.
struct TableQuery {
    QString query; // empty: every row of `table`
    QString table;
    QList<QPair<QString, QVariant>> bindings;

    static TableQuery of(const Report &report, const DatabaseTable &table,
                         const QString &tableName);

    // Runs it on the query's connection; false with the query's lastError().
    bool exec(QSqlQuery &sqlQuery) const;
};

} // namespace engine
