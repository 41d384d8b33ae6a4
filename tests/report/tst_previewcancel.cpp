#include "../support/SilentServer.h"

#include "report/ParameterPrompt.h"
#include "report/RelViewer.h"

#include "report/engine/Application.h"
#include "report/engine/DatabaseTable.h"
#include "report/engine/Report.h"
#include "report/engine/RowSet.h"
#include "viewer/PageViewer.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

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

std::shared_ptr<engine::RowSet> manySales(int count)
{
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"nome"_s, engine::RowSet::String}});
    for (int i = 0; i < count; ++i)
        rows->addRow({u"item %1"_s.arg(i)});
    return rows;
}

} // namespace

// "Cancelar" on the preview's progress dialog stops the work wherever it is: while a server
// does not answer, while formulas run.
class TestPreviewCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { modErros::DefinirNomeAplicacao(u"ZVPrelo"_s); }

    void cancelFromTheProgressDialog_data()
    {
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("server that does not answer") << true;
        QTest::newRow("long layout") << false;
    }

    void cancelFromTheProgressDialog()
    {
        QFETCH(bool, silentServer);
        if (silentServer && !QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
            QSKIP("The Qt PostgreSQL driver (libqt6sql6-psql) is not installed.");
        platform::ScopedMessageBoxFake boxes;
        parametros::ScopedParameterPrompt noQuestions([](engine::Report &) { return true; });
        SilentServer server;
        QTemporaryDir dir;
        // Two minutes to connect: the cancel, not the limit, ends the wait.
        const QString location =
            silentServer ? u"postgresql://zvprelo@127.0.0.1:%1/vendas?connect_timeout=120"_s.arg(
                               server.port())
                         : u"sem-uso.db"_s;
        QFile file(dir.filePath(u"r.rpt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(slowReport(location));
        file.close();
        const auto report = engine::Application().OpenReport(file.fileName());
        if (!silentServer)
            report->Database().Tables().Item(1)->SetDataSource(manySales(200000), 3);

        RelViewer viewer;
        viewer.setWindowTitle(u"Vendas"_s);
        viewer.setReportSource(report);
        // As a user would, once the work is under way: for the server, once it holds the
        // connection. The timer runs whenever the preview processes its events.
        QTimer cancel;
        cancel.setInterval(0);
        connect(&cancel, &QTimer::timeout, this, [&] {
            auto *dialog = viewer.findChild<QProgressDialog *>();
            if (dialog && (!silentServer || server.connections() > 0)) {
                dialog->cancel();
                cancel.stop();
            }
        });
        cancel.start();
        QVERIFY(!viewer.ViewReport());
        QVERIFY(!cancel.isActive());
        QVERIFY(!viewer.pageViewer()->source());
        QVERIFY(boxes.messages().isEmpty());
        QVERIFY(!viewer.findChild<QProgressDialog *>()); // gone with the call
    }
};

QTEST_MAIN(TestPreviewCancel)
#include "tst_previewcancel.moc"
