#pragma once

#include <QString>

#include <memory>

namespace engine
{

class DatabaseTable;
class Report;
class RowSet;

// Reads a table's rows: from its data source when it has one, else from the database at its
// location: a SQLite file (relative to the report's folder) opened read-only, or a Qt SQL
// connection URI such as postgresql://user:password@host:5432/dbname?table=vendas, read
// within the URI's connect_timeout and statement_timeout (see ServerConnection).
// Raises DatabaseError with a Portuguese description when the database cannot be read, and
// Cancelled when the thread's Interruption stops the wait for a server.
class TableReader final
{
public:
    static std::shared_ptr<RowSet> read(const Report &report, const DatabaseTable &table);
    // The Qt SQL driver for a URI scheme; empty when unknown.
    static QString driverForScheme(const QString &scheme);
};

} // namespace engine
