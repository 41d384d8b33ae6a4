#pragma once

#include <QString>

#include <memory>

class QSqlQuery;

namespace engine
{

class RowSet;

// The rows of an executed query on a SQLite connection, read through SQLite itself. Qt's
// driver has SQLite turn every text into UTF-16 and copies each row into a cache of
// QVariants before handing it on, which took a third of opening a large report; here each
// row after the first is read straight from the statement. Values come out as Qt's driver
// gives them (whole numbers as qlonglong, real numbers as double, texts as QString, blobs as
// QByteArray, nulls as null texts), columns keep the names and types Qt found.
// Returns null when the query is not a SQLite one (the caller then reads it through Qt), or
// with `error` set to SQLite's words when a row cannot be read: a table cut short must not
// pass for a whole one.
std::shared_ptr<RowSet> readSqliteRows(QSqlQuery &query, QString &error);

} // namespace engine
