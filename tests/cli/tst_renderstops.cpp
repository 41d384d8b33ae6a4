#include "../support/SilentServer.h"
#include "RenderProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace rendertest;

namespace
{

// One table, Vendas, at `location`; each detail line runs a formula that takes a while.
QByteArray slowReport(const QString &location)
{
    const QString costly =
        u"{Vendas.nome} & ToText(Len(Replace(Replace('%1', 'a', 'bbbbbbbbbb'), 'b', 'cc')), '0')"_s
            .arg(QString(1000, u'a'));
    const QJsonObject field{{u"type"_s, u"field"_s}, {u"field"_s, costly}, {u"width"_s, 4000}};
    const QJsonObject details{
        {u"kind"_s, u"details"_s}, {u"height"_s, 300}, {u"objects"_s, QJsonArray{field}}};
    const QJsonObject table{
        {u"name"_s, u"Vendas"_s}, {u"location"_s, location}, {u"table"_s, u"vendas"_s}};
    return QJsonDocument(
               QJsonObject{{u"tables"_s, QJsonArray{table}}, {u"sections"_s, QJsonArray{details}}})
        .toJson();
}

const QString kInterrupted =
    u"zvprelo-render: interrompido; nada do que estava em andamento foi gravado."_s;

} // namespace

// A render that cannot go on ends by itself when its server does not answer, and at once when
// it is interrupted; either way it leaves nothing behind.
class TestRenderStops : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;

private slots:
    // Two hundred thousand sales: minutes of layout with the report's costly formula.
    void initTestCase()
    {
        m_database = m_dir.filePath(u"vendas.db"_s);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
            db.setDatabaseName(m_database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"CREATE TABLE vendas (nome TEXT)"_s));
            QVERIFY(q.exec(u"INSERT INTO vendas WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                           u"i + 1 FROM n "
                           "WHERE i < 200000) SELECT 'item ' || i FROM n"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"fixture"_s);
    }

    void silentServerEndsTheRender()
    {
        if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
            QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
        SilentServer server;
        QTemporaryDir dir;
        const QString report = dir.filePath(u"r.rpt"_s);
        write(
            report,
            slowReport(u"postgresql://zvprelo:segredo@127.0.0.1:%1/vendas?connect_timeout=1"_s.arg(
                server.port())));
        const QString pdf = dir.filePath(u"r.pdf"_s);
        const Run run = render({report, u"-o"_s, pdf});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
        QVERIFY2(run.err.contains(u"a tabela 'Vendas'"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"o servidor não respondeu em 1 s"_s), qPrintable(run.err));
        QVERIFY2(!run.err.contains(u"segredo"_s), qPrintable(run.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"r.rpt"_s});
    }

    void interruptStopsTheRender_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("silentServer"); // else the long layout
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Ctrl+C while laying out") << int(SIGINT) << false << 130;
        QTest::newRow("SIGTERM while laying out") << int(SIGTERM) << false << 143;
        QTest::newRow("Ctrl+C while a server does not answer") << int(SIGINT) << true << 130;
    }

    void interruptStopsTheRender()
    {
        QFETCH(int, signal);
        QFETCH(bool, silentServer);
        QFETCH(int, exitCode);
        if (silentServer && !QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
            QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
        SilentServer server;
        QTemporaryDir dir;
        const QString report = dir.filePath(u"r.rpt"_s);
        // Two minutes to connect: the interrupt, not the limit, ends the wait.
        write(
            report,
            slowReport(silentServer
                           ? u"postgresql://zvprelo@127.0.0.1:%1/vendas?connect_timeout=120"_s.arg(
                                 server.port())
                           : m_database));
        bool sent = false;
        // Once the work is under way: the layout shows its progress, the server holds the
        // connection.
        const Run run =
            renderOnTerminal({report, u"-o"_s, dir.filePath(u"r.pdf"_s)},
                             [&](QProcess &process, const QByteArray &terminal) {
                                 const bool underWay =
                                     silentServer ? server.connections() > 0
                                                  : terminal.contains("Preparando o relatório");
                                 if (underWay && !sent)
                                     sent = ::kill(pid_t(process.processId()), signal) == 0;
                             });
        QVERIFY(sent);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(kInterrupted), qPrintable(run.err));
        QCOMPARE(run.err.count(u"zvprelo-render:"_s), 1);
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"r.rpt"_s});
    }
};

QTEST_GUILESS_MAIN(TestRenderStops)
#include "tst_renderstops.moc"
