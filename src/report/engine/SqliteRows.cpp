#include "SqliteRows.h"

#include "RowSet.h"
#include "formula/Interruption.h"

#include <QByteArray>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace engine
{

std::shared_ptr<RowSet> readSqliteRows(QSqlQuery &query, QString &error)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    if (!statement)
        return nullptr;

    auto rows = std::make_shared<RowSet>();
    const QSqlRecord record = query.record();
    const int n = record.count();
    for (int i = 0; i < n; ++i)
        rows->addColumn(record.fieldName(i), RowSet::typeCodeFor(record.field(i).metaType().id()));
    QList<QVariant> values(n);
    // Qt has already stepped to the first row when it ran the query and keeps that row
    // aside: it is taken from Qt, and the statement is stepped from there on.
    if (!query.next())
        return rows;
    for (int i = 0; i < n; ++i)
        values[i] = query.value(i);
    rows->addRow(values);
    for (;;) {
        Interruption::checkpoint();
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
            return nullptr;
        }
        for (int i = 0; i < n; ++i) {
            ColumnValues &column = rows->columnValues(i);
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: column.appendWhole(sqlite3_column_int64(statement, i)); break;
            case SQLITE_FLOAT: column.appendReal(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT:
                column.appendUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                  sqlite3_column_bytes(statement, i));
                break;
            case SQLITE_BLOB: {
                const void *blob = sqlite3_column_blob(statement, i);
                column.append(QByteArray(static_cast<const char *>(blob),
                                         blob ? sqlite3_column_bytes(statement, i) : 0));
                break;
            }
            default: column.append(QVariant(QMetaType::fromType<QString>())); break;
            }
        }
        rows->endRow();
    }
    return rows;
}

} // namespace engine
