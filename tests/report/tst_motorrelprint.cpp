/*
 * Prints a three-page sales report without preview through a CUPS queue that CupsSpooler provides,
 * and compares what the queue spools, page by page, with the engine's own layout of the same
 * report. It also covers asking the user for the printer first, the bare engine refusing to ask
 * when nobody can answer, and the errors for a printer that is missing or stopped. initTestCase
 * skips the whole class when the scheduler is not usable, and otherwise copies the example
 * database beside the report file it writes.
 */
#include "report/MotorRelHelper.h"
#include "report/PrinterChoice.h"

#include "report/engine/Application.h"
#include "report/engine/EngineError.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/Report.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"

#include "../support/AppIdentity.h"
#include "../support/CupsSpooler.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// Three pages of sales over the example database: a page header, one line per sale and
// "page N of M" in the footer. Nothing on it depends on the time it is laid out.
const QByteArray kReport = R"({
  "title": "Vendas impressas",
  "page": {"size": "A4", "orientation": "portrait",
           "margins": {"left": 720, "top": 720, "right": 720, "bottom": 720}},
  "tables": [{"name": "Vendas", "type": 2, "location": "vendas.db", "table": "vendas"}],
  "selection": "{Vendas.id} <= 120",
  "sort": [{"field": "{Vendas.id}"}],
  "sections": [
    {"kind": "pageHeader", "height": 420, "objects": [
      {"type": "text", "text": "Vendas impressas — página de teste", "width": 8000, "height": 320,
       "font": {"size": 12, "bold": true}}]},
    {"kind": "details", "height": 280, "objects": [
      {"type": "field", "field": "{Vendas.id}", "y": 20, "width": 800, "format": "0", "align": "right"},
      {"type": "field", "field": "{Vendas.cliente}", "x": 1000, "y": 20, "width": 4000},
      {"type": "field", "field": "{Vendas.valor}", "x": 5200, "y": 20, "width": 2000,
       "format": "R$ #,##0.00", "align": "right"}]},
    {"kind": "pageFooter", "height": 320, "objects": [
      {"type": "special", "special": "pageNofM", "x": 6000, "y": 40, "width": 2000, "align": "right"}]}
  ]
})";

// Returns the captured Err when body throws anything and a default-constructed ErrObject when it
// does not, so a success reads as Number 0.
ErrObject errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        modErros::CaptureCurrentException();
        return Err;
    }
    return {};
}

} // namespace

// A report printed without preview through a real CUPS scheduler: the document the queue
// spools holds the report's pages.
class TestMotorRelPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_report;
    // Created first in initTestCase, before anything else is checked, since its usability decides
    // whether the class runs at all.
    std::unique_ptr<CupsSpooler> m_cups;

private slots:
    void initTestCase()
    {
        useAppIdentity();
        m_cups = std::make_unique<CupsSpooler>(QStringLiteral(ZV_CUPS_ENV));
        // A skip in initTestCase skips every test of the class.
        if (!m_cups->isUsable())
            QSKIP(qPrintable(m_cups->skipReason()));
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(ZV_EXAMPLES_DIR "/vendas.db"),
                            m_dir.filePath(u"vendas.db"_s)));
        m_report = m_dir.filePath(u"impressao.rpt"_s);
        QFile file(m_report);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kReport);
    }

    void printsTheReportOnTheChosenPrinter()
    {
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_report));
        QPrinter printer;
        printer.setPrinterName(m_cups->queue());
        // A printer given by name prints natively, so the job goes to the queue and not to a file.
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        // The Impressora built from the printer carries the queue as its DeviceName.
        const Impressora impressora = Impressora::fromPrinter(printer);
        QCOMPARE(impressora.DeviceName, m_cups->queue());

        // beginJob comes right before printing, so spooledPages reports only what this test sent.
        m_cups->beginJob();
        const ErrObject err = errorOf([&] { helper.PrintReportWithoutPreview(impressora); });
        QVERIFY2(err.Number == 0, qPrintable(err.Description));
        // After printing, the report holds the queue it printed on as its printer name.
        QCOMPARE(helper.Report->printerName(), m_cups->queue());

        QString error;
        const QStringList spooled = m_cups->spooledPages(error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Laying the same report out again gives the expected text of each page; both sides pass
        // through comparable before they are compared.
        const auto laidOut = engine::LaidOutReport::layOut(*helper.Report);
        QCOMPARE(laidOut->pageCount(), 3);
        QCOMPARE(spooled.size(), laidOut->pageCount());
        for (int i = 0; i < spooled.size(); ++i)
            QCOMPARE(CupsSpooler::comparable(spooled.at(i)),
                     CupsSpooler::comparable(laidOut->pageText(i)));
        QVERIFY(spooled.first().contains(u"Página 1 de 3"_s));
        QVERIFY(spooled.last().contains(u"Página 3 de 3"_s));
    }

    // Told to ask, the print-out lets the user set up the printer first: a cancel prints
    // nothing, a confirmation prints on the printer as the user left it.
    void asksForThePrinterWhenTold()
    {
        QStringList asked;
        bool confirm = false;
        // Records the printer name offered and answers with confirm, so the first call cancels and
        // the second goes ahead.
        impressao::ScopedPrinterPrompt prompt([&](QPrinter &printer) {
            asked << printer.printerName();
            return confirm;
        });
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_report));
        const Impressora impressora{u"Generic PDF Printer"_s, m_cups->queue(), {}};

        m_cups->beginJob();
        // A cancelled prompt is not an error: the call returns with Number 0 and prints nothing.
        ErrObject err = errorOf([&] { helper.PrintReportWithoutPreview(impressora, true); });
        QVERIFY2(err.Number == 0, qPrintable(err.Description));
        confirm = true;
        err = errorOf([&] { helper.PrintReportWithoutPreview(impressora, true); });
        QVERIFY2(err.Number == 0, qPrintable(err.Description));
        // Both calls asked, and each time the printer came preset to the queue this Impressora
        // names.
        QCOMPARE(asked, QStringList({m_cups->queue(), m_cups->queue()}));

        QString error;
        const QStringList spooled = m_cups->spooledPages(error); // the confirmed job alone
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(spooled.size(), 3);
    }

    // The engine alone has no one to ask: it says so rather than print unasked.
    void engineWithoutAPromptRefusesToAsk()
    {
        // engine::Application used directly has no printer prompt installed, unlike printing
        // through the helper.
        const auto report = engine::Application().OpenReport(m_report);
        report->SelectPrinter(u"Generic PDF Printer"_s, m_cups->queue(), {});
        const ErrObject err = errorOf([&] { report->PrintOut(true); });
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::PrintError));
        QCOMPARE(err.Description,
                 u"Não há como perguntar ao usuário em que impressora imprimir o relatório."_s);
    }

    void refusesAPrinterThatCannotPrint_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing printer")
            << false << u"A impressora 'Impressora Inexistente' não foi encontrada."_s;
        QTest::newRow("stopped queue")
            << true
            << u"A impressora '%1' está parada e não pode imprimir agora. "
               "Reative-a ou escolha outra impressora."_s;
    }

    void refusesAPrinterThatCannotPrint()
    {
        QFETCH(bool, stopped);
        QFETCH(QString, expected);
        // The stopped queue comes from the spooler; the other row uses a name no queue has.
        const QString name = stopped ? m_cups->stoppedQueue() : u"Impressora Inexistente"_s;
        expected = expected.arg(name);
        MotorRelHelper helper;
        QVERIFY(helper.OpenReport(m_report));
        const ErrObject err = errorOf([&] {
            helper.PrintReportWithoutPreview(Impressora{u"Generic PDF Printer"_s, name, {}});
        });
        QCOMPARE(err.Number, static_cast<std::int32_t>(engine::PrintError));
        QCOMPARE(err.Description, expected);
        QVERIFY2(err.Source.endsWith(u"MotorRelHelper.PrintReportWithoutPreview()"_s),
                 qPrintable(err.Source));
        if (stopped) // nothing was left waiting on the stopped queue
            QCOMPARE(m_cups->pendingJobs(name), QStringList());
    }
};

QTEST_MAIN(TestMotorRelPrint)
#include "tst_motorrelprint.moc"
