#include "TableQuery.h"

#include "DatabaseTable.h"
#include "Report.h"
#include "SqlStatement.h"

#include <QSqlDriver>
#include <QSqlQuery>

namespace engine
{

TableQuery TableQuery::of(const Report &report, const DatabaseTable &table,
                          const QString &tableName)
{
    TableQuery read;
    read.table = tableName;
    if (table.query().isEmpty())
        return read;
    // Without a closing ';' and what follows it, which some drivers take for a second statement.
    read.query = singleSqlStatement(table.query()).value_or(table.query());
    // Report parameters named in the query (:Nome) are bound, never pasted.
    for (const auto &parameter : report.ParameterFields()) {
        const QString placeholder = u':' + parameter->Name();
        if (table.query().contains(placeholder))
            read.bindings.append({placeholder, parameter->value()});
    }
    return read;
}

bool TableQuery::exec(QSqlQuery &sqlQuery) const
{
    if (query.isEmpty())
        return sqlQuery.exec(
            QStringLiteral("SELECT * FROM %1")
                .arg(sqlQuery.driver()->escapeIdentifier(table, QSqlDriver::TableName)));
    if (!sqlQuery.prepare(query))
        return false;
    for (const auto &[placeholder, value] : bindings)
        sqlQuery.bindValue(placeholder, value);
    return sqlQuery.exec();
}

} // namespace engine
