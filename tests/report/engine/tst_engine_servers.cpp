/*
 * Tests how the report engine reaches database servers. It covers the limits read from a table's
 * location URI, the refusal of malformed limits, the wait on a server that accepts a connection
 * but never answers, and long statements on a real PostgreSQL. Each case writes a one-table report
 * from serverReport into a temporary folder, opens it through engine::Application, lays it out and
 * checks the ErrObject's number and description. initTestCase looks for a private PostgreSQL
 * server and gives it a per-process database with a slow view; when none is found or creation
 * fails, m_server stays empty and slowStatement skips. layOutStoppingWhen lets a case cancel the
 * layout once an outside condition holds.
 */
#include "../../support/PrivatePostgres.h"
#include "../../support/SilentServer.h"
#include "EngineTestSupport.h"

#include "report/engine/Application.h"
#include "report/engine/EngineError.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/ServerConnection.h"
#include "report/engine/formula/Interruption.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;
using namespace enginetest;

namespace
{

// One table, Vendas, at `location`, read by `query` when given.
QByteArray serverReport(const QString &location, const QString &query = {})
{
    // The table always reads vendas; the query is stored only when given, so an empty one leaves
    // the engine reading the whole view.
    QJsonObject table{
        {u"name"_s, u"Vendas"_s}, {u"location"_s, location}, {u"table"_s, u"vendas"_s}};
    if (!query.isEmpty())
        table.insert(u"query"_s, query);
    // A details section printing {Vendas.n} makes the layout fetch rows, which is what reaches the
    // server.
    const QJsonObject field{
        {u"type"_s, u"field"_s}, {u"field"_s, u"{Vendas.n}"_s}, {u"width"_s, 2000}};
    const QJsonObject details{
        {u"kind"_s, u"details"_s}, {u"height"_s, 300}, {u"objects"_s, QJsonArray{field}}};
    return QJsonDocument(
               QJsonObject{{u"tables"_s, QJsonArray{table}}, {u"sections"_s, QJsonArray{details}}})
        .toJson();
}

// Lays the report out under an Interruption whose poll answers stop once `stop` says so.
ErrObject layOutStoppingWhen(const engine::Report &report, const std::function<bool()> &stop)
{
    // The case reads the ErrObject that errorOf returns for the layout.
    return errorOf([&] {
        std::atomic<bool> flag{false};
        // The poll callback negates stop, so it reports "go on" until the test's condition turns
        // true; the Interruption lives only as long as the layout call.
        const engine::Interruption interruption(flag, [&] { return !stop(); });
        engine::LaidOutReport::layOut(report);
    });
}

} // namespace

// m_server is empty when no PostgreSQL was found or the test database could not be made, and
// slowStatement checks it before anything else.
class tst_EngineServers : public QObject
{
    Q_OBJECT

    std::optional<PrivatePostgres> m_server;
    // Set only when m_server is, and used both to build the location and to filter
    // pg_stat_activity.
    QString m_database;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void limitsFromTheAddress_data();
    void limitsFromTheAddress();
    void badLimitsAreNamed_data();
    void badLimitsAreNamed();
    void silentServer_data();
    void silentServer();
    void slowStatement_data();
    void slowStatement();
};

void tst_EngineServers::initTestCase()
{
    // An empty result leaves the server-backed case to skip rather than fail.
    m_server = PrivatePostgres::find(QStringLiteral(ZV_POSTGRES_ENV));
    if (!m_server)
        return;
    // The process id keeps concurrent test runs from sharing or dropping each other's database.
    m_database = u"zv_servers_%1"_s.arg(QCoreApplication::applicationPid());
    // run answers with error text and an empty string on success; on failure the server is
    // forgotten so only slowStatement skips.
    if (!m_server->run(u"postgres"_s, u"CREATE DATABASE %1"_s.arg(m_database)).isEmpty()) {
        m_server.reset();
        return;
    }
    // Rows large enough to travel one by one, each a hundredth of a second apart.
    const QString created = m_server->run(
        m_database, u"CREATE VIEW vendas AS SELECT repeat('x', 20000) || g AS n, "
                    "(SELECT g FROM pg_sleep(0.01)) AS s FROM generate_series(1, 100000) AS g"_s);
    // With 100000 rows of over 20000 characters, each paced by pg_sleep(0.01), a full read takes
    // minutes, so a half-second limit is sure to stop it while rows are still arriving.
    QVERIFY2(created.isEmpty(), qPrintable(created));
}

void tst_EngineServers::cleanupTestCase()
{
    // Run against the postgres database because the one being dropped cannot be the connection's
    // own; FORCE ends sessions still open on it.
    if (m_server)
        m_server->run(u"postgres"_s, u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(m_database));
}

// The URI's limits, and what the driver is given for them: its own terms, a second longer.
void tst_EngineServers::limitsFromTheAddress_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("connectTimeout");
    QTest::addColumn<int>("statementTimeout");
    QTest::addColumn<QString>("options");
    // With no limits given, the connect limit is 10 s and the statement limit 300000 ms; the
    // driver gets connect_timeout=11, one second over.
    QTest::newRow("PostgreSQL, the defaults") << u"postgresql://u@h/db?table=t"_s << u"QPSQL"_s
                                              << 10 << 300000 << u"connect_timeout=11"_s;
    // Other URI items such as sslmode pass through ahead of the connect limit, 3 becoming 4;
    // PostgreSQL's statement limit does not appear among the driver options.
    QTest::newRow("PostgreSQL, limits given")
        << u"postgresql://u@h/db?table=t&connect_timeout=3&statement_timeout=2000&sslmode=disable"_s
        << u"QPSQL"_s << 3 << 2000 << u"sslmode=disable;connect_timeout=4"_s;
    // Zero for both means no limit, and the driver then gets no options at all.
    QTest::newRow("PostgreSQL, no limits")
        << u"postgresql://u@h/db?connect_timeout=0&statement_timeout=0"_s << u"QPSQL"_s << 0 << 0
        << QString();
    // MySQL takes seconds: connect 5 becomes 6, and a 1500 ms statement limit comes out as a read
    // timeout of 3 whole seconds.
    QTest::newRow("MySQL") << u"mysql://u@h/db?connect_timeout=5&statement_timeout=1500"_s
                           << u"QMYSQL"_s << 5 << 1500
                           << u"MYSQL_OPT_CONNECT_TIMEOUT=6;MYSQL_OPT_READ_TIMEOUT=3"_s;
    // ODBC with defaults: 10 s becomes 11, and 300000 ms becomes 301 s.
    QTest::newRow("ODBC, the defaults")
        << u"odbc://u@h/dsn"_s << u"QODBC"_s << 10 << 300000
        << u"SQL_ATTR_LOGIN_TIMEOUT=11;SQL_ATTR_CONNECTION_TIMEOUT=301"_s;
}

void tst_EngineServers::limitsFromTheAddress()
{
    QFETCH(QString, uri);
    QFETCH(QString, driver);
    QFETCH(int, connectTimeout);
    QFETCH(int, statementTimeout);
    QFETCH(QString, options);
    QString error;
    const engine::ServerConnection connection =
        engine::ServerConnection::fromUrl(QUrl(uri), driver, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(connection.connectTimeout, connectTimeout);
    QCOMPARE(connection.statementTimeout, statementTimeout);
    QCOMPARE(connection.connectOptions(), options);
    QCOMPARE(connection.databaseName, uri.section(u'/', 3).section(u'?', 0, 0));
}

void tst_EngineServers::badLimitsAreNamed_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("named");
    // Only plain non-negative integers are accepted: a word, a minus sign, an empty value and a
    // unit suffix are all refused.
    QTest::newRow("not a number") << u"connect_timeout=dez"_s << u"connect_timeout"_s;
    QTest::newRow("negative") << u"statement_timeout=-5"_s << u"statement_timeout"_s;
    QTest::newRow("empty") << u"connect_timeout="_s << u"connect_timeout"_s;
    QTest::newRow("with a unit") << u"statement_timeout=2s"_s << u"statement_timeout"_s;
}

// Refused before any connection is tried, in the table's message.
void tst_EngineServers::badLimitsAreNamed()
{
    QFETCH(QString, item);
    QFETCH(QString, named);
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
    QTemporaryDir dir;
    // Port 1 on the loopback has nothing to answer, so the expected limit error shows the URI is
    // checked before any connection.
    const QString location = u"postgresql://u@127.0.0.1:1/db?"_s + item;
    const auto report =
        engine::Application().OpenReport(writeFile(dir, u"r.rpt"_s, serverReport(location)));
    const ErrObject err = errorOf([&] { engine::LaidOutReport::layOut(*report); });
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::DatabaseError));
    QVERIFY2(err.Description.contains(u"o valor de "_s + named +
                                      u" no endereço deve ser um número inteiro"_s),
             qPrintable(err.Description));
    // The raw value is quoted: "connect_timeout=dez" gives 'dez', and the empty case gives ''.
    QVERIFY2(err.Description.contains(u"'%1'"_s.arg(item.section(u'=', 1))),
             qPrintable(err.Description));
}

// A server that takes the connection and never answers: the wait ends at the connect limit,
// or as soon as the thread's Interruption asks.
void tst_EngineServers::silentServer_data()
{
    QTest::addColumn<int>("connectTimeout");
    QTest::addColumn<bool>("interrupt");
    // A one-second connect limit ends the wait on its own.
    QTest::newRow("connect limit") << 1 << false;
    // With 120 s allowed, only the interruption can end the wait within the test's time.
    QTest::newRow("interrupted while waiting") << 120 << true;
}

void tst_EngineServers::silentServer()
{
    QFETCH(int, connectTimeout);
    QFETCH(bool, interrupt);
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
    SilentServer server;
    QTemporaryDir dir;
    // The first argument fills the password part of the user, so the same pattern rebuilds the
    // address without it.
    const QString address = u"postgresql://zvprelo%1@127.0.0.1:%2/vendas?connect_timeout=%3"_s;
    const auto report = engine::Application().OpenReport(
        writeFile(dir, u"r.rpt"_s,
                  serverReport(address.arg(u":segredo"_s).arg(server.port()).arg(connectTimeout))));
    // The condition turns true once the silent server has accepted a connection, that is once the
    // engine is waiting on it.
    const ErrObject err =
        layOutStoppingWhen(*report, [&] { return interrupt && server.connections() > 0; });
    if (interrupt) {
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::Cancelled));
        return;
    }
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::DatabaseError));
    // The message quotes the address with an empty password part and gives the limit in seconds.
    QCOMPARE(err.Description,
             u"Não foi possível ler a tabela 'Vendas' do banco de dados '%1': o servidor não "
             "respondeu em 1 s, o prazo de connect_timeout no endereço."_s.arg(
                 address.arg(QString()).arg(server.port()).arg(connectTimeout)));
    // The password given in the URI never reaches the message.
    QVERIFY(!err.Description.contains(u"segredo"_s));
}

// A statement that runs long on a real server: PostgreSQL stops it at the limit, and an
// interrupt cancels it on the server.
void tst_EngineServers::slowStatement_data()
{
    QTest::addColumn<QString>("query"); // empty: all of the view vendas
    QTest::addColumn<int>("statementTimeout");
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<QString>("message");
    // A 200 ms limit against a 30 s sleep; the message writes it as 0,2 s, with a decimal comma.
    QTest::newRow("statement limit")
        << u"SELECT pg_sleep(30) AS n"_s << 200 << false
        << u"a consulta não terminou em 0,2 s, o prazo de statement_timeout no endereço ("_s;
    // Rows read before the limit stopped the statement are no table.
    QTest::newRow("limit reached while rows arrive")
        << QString() << 500 << false
        << u"a consulta não terminou em 0,5 s, o prazo de statement_timeout no endereço ("_s;
    // A zero limit lets the 600 s sleep run, so only the interruption can end it.
    QTest::newRow("interrupted") << u"SELECT pg_sleep(600) AS n"_s << 0 << true << QString();
}

void tst_EngineServers::slowStatement()
{
    QFETCH(QString, query);
    QFETCH(int, statementTimeout);
    QFETCH(bool, interrupt);
    QFETCH(QString, message);
    if (!m_server)
        QSKIP("No PostgreSQL server: scripts/start-postgres did not write postgres.env (see its "
              "message).");
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
    // The count of active sessions on the test database; anything but "0" means the statement is
    // running on the server.
    const QString running =
        u"SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND state = 'active'"_s.arg(
            m_database);
    QTemporaryDir dir;
    const QString location =
        m_server->location(m_database) + u"?statement_timeout=%1"_s.arg(statementTimeout);
    const auto report =
        engine::Application().OpenReport(writeFile(dir, u"r.rpt"_s, serverReport(location, query)));
    const ErrObject err = layOutStoppingWhen(
        *report, [&] { return interrupt && m_server->value(u"postgres"_s, running) != u"0"_s; });
    if (interrupt) {
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::Cancelled));
        // Cancelled on the server too: it would have slept ten minutes.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->value(u"postgres"_s, running), u"0"_s, 120000);
        return;
    }
    QCOMPARE(err.Number, static_cast<std::int32_t>(engine::DatabaseError));
    QVERIFY2(
        err.Description.startsWith(u"Não foi possível ler a tabela 'Vendas' do banco de dados '"_s),
        qPrintable(err.Description));
    QVERIFY2(err.Description.contains(message), qPrintable(err.Description));
    // The server's own "statement timeout" wording is kept in the description after the engine's
    // text.
    QVERIFY2(err.Description.contains(u"statement timeout"_s), qPrintable(err.Description));
}

// No GUI is needed, only the event loop QTest sets up.
QTEST_GUILESS_MAIN(tst_EngineServers)
#include "tst_engine_servers.moc"
