#pragma once

#include <QString>

#include <memory>

namespace engine
{

class RowSet;
struct ServerConnection;
struct TableQuery;

// One read of a table from a database server. A connection must be made and used in one
// thread, and a server may never answer, so the whole read (connect, query, fetch) runs on a
// thread of its own while the calling thread waits: it stops waiting when the server takes
// longer than the connection's limits or when the calling thread's Interruption asks it to,
// whose polls it keeps asking meanwhile. A read given up on is left to end on its own, within
// the limits the driver was given; a running PostgreSQL query is cancelled on the server.
class ServerRead final
{
public:
    enum class Result {
        Read,
        OpenFailed,        // detail: the driver's text
        QueryFailed,       // detail: the driver's text
        ConnectTimedOut,   // no answer within connectTimeout
        StatementTimedOut, // the server stopped the statement (detail), or never answered
        Cancelled,
    };

    struct Outcome {
        Result result = Result::Read;
        QString detail;
        std::shared_ptr<RowSet> rows;
    };

    static Outcome run(const ServerConnection &connection, const TableQuery &query);
};

} // namespace engine
