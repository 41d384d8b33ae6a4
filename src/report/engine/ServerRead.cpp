#include "ServerRead.h"

#include "RowSet.h"
#include "ServerConnection.h"
#include "SqlConnection.h"
#include "TableQuery.h"
#include "formula/Interruption.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThreadPool>

#include <libpq-fe.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine
{

namespace
{

using Result = ServerRead::Result;
using Outcome = ServerRead::Outcome;

// How often the waiting thread looks at the clock and asks its Interruption.
constexpr std::chrono::milliseconds kWaitStep(50);
// How long an ending application waits for reads it gave up on; one still stuck in a server
// that never answers ends with the process.
constexpr int kExitWaitMs = 2000;

// libpq as Qt's PostgreSQL driver has loaded it. Linked, it would be loaded into every run,
// with OpenSSL, GnuTLS and Kerberos behind it: some 5 MB more for every report that never
// talks to a server. Asked for only once a PostgreSQL connection is open.
struct LibPq {
    decltype(&PQgetCancel) getCancel = nullptr;
    decltype(&PQcancel) cancel = nullptr;
    decltype(&PQfreeCancel) freeCancel = nullptr;

    static const LibPq *loaded()
    {
        static const LibPq pq = [] {
            LibPq found;
            if (void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD)) {
                found.getCancel =
                    reinterpret_cast<decltype(&PQgetCancel)>(dlsym(library, "PQgetCancel"));
                found.cancel = reinterpret_cast<decltype(&PQcancel)>(dlsym(library, "PQcancel"));
                found.freeCancel =
                    reinterpret_cast<decltype(&PQfreeCancel)>(dlsym(library, "PQfreeCancel"));
            }
            return found;
        }();
        return pq.getCancel && pq.cancel && pq.freeCancel ? &pq : nullptr;
    }
};

// What the read's thread and the waiting thread share; it lives as long as either holds it.
struct SharedRead {
    enum class Phase { Queued, Connecting, Querying, Done };

    SharedRead() = default;
    SharedRead(const SharedRead &) = delete;
    SharedRead &operator=(const SharedRead &) = delete;
    ~SharedRead()
    {
        if (cancel)
            LibPq::loaded()->freeCancel(cancel);
    }

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Queued;
    bool abandoned = false;
    PGcancel *cancel = nullptr; // once connected to PostgreSQL; freed only with this
    Outcome outcome;
};
using Phase = SharedRead::Phase;

std::mutex g_poolMutex;
QThreadPool *g_pool = nullptr;

void waitForReadsAtExit()
{
    const std::lock_guard lock(g_poolMutex);
    if (g_pool && g_pool->waitForDone(kExitWaitMs))
        delete g_pool;
    g_pool = nullptr;
}

// Threads of the reads' own, so that no other work queues before a read or after it.
QThreadPool &readThreads()
{
    const std::lock_guard lock(g_poolMutex);
    if (!g_pool) {
        g_pool = new QThreadPool;
        g_pool->setMaxThreadCount(64);
        // While the application still stands: its reads need its SQL drivers.
        qAddPostRoutine(waitForReadsAtExit);
    }
    return *g_pool;
}

// PostgreSQL's handle for cancelling the connection's running statement; null for others.
PGcancel *cancelHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the struct behind libpq's typedef.
    const char *type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0))
        return nullptr;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    const LibPq *pq = LibPq::loaded();
    return connection && pq ? pq->getCancel(connection) : nullptr;
}

// False when the waiting thread has given up: the read goes no further.
bool enter(SharedRead &shared, Phase phase, PGcancel *cancel = nullptr)
{
    const std::lock_guard lock(shared.mutex);
    if (cancel)
        shared.cancel = cancel;
    if (shared.abandoned)
        return false;
    shared.phase = phase;
    shared.changed.notify_all();
    return true;
}

Outcome failed(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    // query_canceled: here the server's statement_timeout; a cancel of ours is not waited for.
    const bool timedOut = error.nativeErrorCode() == u"57014";
    return {timedOut ? Result::StatementTimedOut : Result::QueryFailed, sqlErrorText(error),
            nullptr};
}

Outcome readWith(QSqlDatabase &db, SharedRead &shared, const ServerConnection &connection,
                 const TableQuery &read)
{
    db.setDatabaseName(connection.databaseName);
    db.setHostName(connection.host);
    if (connection.port > 0)
        db.setPort(connection.port);
    db.setUserName(connection.user);
    db.setPassword(connection.password);
    db.setConnectOptions(connection.connectOptions());
    if (!db.open())
        return {Result::OpenFailed, sqlErrorText(db.lastError()), nullptr};
    if (!enter(shared, Phase::Querying, cancelHandle(db)))
        return {Result::Cancelled, {}, nullptr};
    if (connection.driver == u"QPSQL") {
        // First, so that what follows is bounded too.
        QSqlQuery limit(db);
        if (!limit.exec(
                QStringLiteral("SET statement_timeout = %1").arg(connection.statementTimeout)))
            return failed(limit);
        QSqlQuery(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"), db);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!read.exec(query))
        return failed(query);
    auto rows = RowSet::fromQuery(query);
    // A statement stopped while its rows arrive ends the fetch early: those rows are no table.
    if (query.lastError().isValid())
        return failed(query);
    query.finish();
    return {Result::Read, {}, std::move(rows)};
}

void readOnThread(const std::shared_ptr<SharedRead> &shared, const ServerConnection &connection,
                  const TableQuery &read)
{
    Outcome outcome{Result::Cancelled, {}, nullptr};
    if (enter(*shared, Phase::Connecting)) {
        const ConnectionName name;
        QSqlDatabase db = QSqlDatabase::addDatabase(connection.driver, name.name());
        outcome = readWith(db, *shared, connection, read);
        db.close();
        db = QSqlDatabase();
    }
    const std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
    shared->phase = Phase::Done;
    shared->changed.notify_all();
}

// With the shared mutex held. A running PostgreSQL statement is cancelled on the server, from
// another thread, since reaching a server that does not answer may take long.
Outcome giveUp(const std::shared_ptr<SharedRead> &shared, Result result)
{
    shared->abandoned = true;
    if (shared->phase == Phase::Querying && shared->cancel) {
        readThreads().start([shared] {
            char error[256];
            LibPq::loaded()->cancel(shared->cancel, error, int(sizeof error));
        });
    }
    return {result, {}, nullptr};
}

} // namespace

Outcome ServerRead::run(const ServerConnection &connection, const TableQuery &query)
{
    auto shared = std::make_shared<SharedRead>();
    readThreads().start([shared, connection, query] { readOnThread(shared, connection, query); });

    const qint64 connectLimit = qint64(connection.connectTimeout) * 1000;
    // A server that does not stop the statement itself is given the connect limit more to
    // answer at all.
    const qint64 statementLimit = connection.statementTimeout > 0 && connectLimit > 0
                                      ? connection.statementTimeout + connectLimit
                                      : 0;
    Phase seen = Phase::Queued;
    QElapsedTimer inPhase;
    inPhase.start();
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait_for(lock, kWaitStep, [&] { return shared->phase != seen; });
            if (shared->phase == Phase::Done)
                return std::move(shared->outcome);
            if (shared->phase != seen) {
                seen = shared->phase;
                inPhase.restart();
            }
            if (seen == Phase::Connecting && connectLimit > 0 && inPhase.elapsed() >= connectLimit)
                return giveUp(shared, Result::ConnectTimedOut);
            if (seen == Phase::Querying && statementLimit > 0 &&
                inPhase.elapsed() >= statementLimit)
                return giveUp(shared, Result::StatementTimedOut);
        }
        // Unlocked: the polls may process a window's events for a while.
        if (Interruption::requested()) {
            const std::lock_guard lock(shared->mutex);
            return giveUp(shared, Result::Cancelled);
        }
    }
}

} // namespace engine
