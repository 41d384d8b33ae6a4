/*
 * Checks printing, PDF export and refresh in PageViewer with no real dialogs. Before each test,
 * init installs a FakeDialogs through ScopedViewerDialogs. The fake records what the viewer asked
 * and returns the paths and page range the test set. Printing is turned into PDF output, so both
 * print and export are verified by counting page objects in the written file. FakeSource fields
 * let a test fail a page, cancel at a page, count refreshes and record pointer changes.
 * ScopedMessageBoxFake collects error messages, and tests also check the pointer is back to the
 * default.
 */
#include "FakeSource.h"
#include "platform/MessageBox.h"
#include "support/AppIdentity.h"
#include "support/PrivateSettings.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"
#include "viewer/ScopedViewerDialogs.h"
#include "viewer/ViewerDialogs.h"

#include <QAction>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Answers the print and save dialogs the way a test sets, without a window.
class FakeDialogs final : public viewer::ViewerDialogs
{
public:
    // Records the page count and current page offered, and declines when printPath is empty.
    // Otherwise it points the printer at a PDF file at printPath with the test's range, so the
    // printed pages can be counted afterwards.
    bool askPrint(QPrinter &printer, int pageCount, int currentPage, QWidget *) override
    {
        ++printAsked;
        askedPageCount = pageCount;
        askedCurrentPage = currentPage;
        if (printPath.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPath);
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        return true;
    }

    // Returns pdfPath as the chosen file. The exportPdf rows leave it empty for their cancelled
    // case.
    QString askPdfPath(const QString &suggestedPath, QWidget *) override
    {
        ++pdfAsked;
        suggested = suggestedPath;
        return pdfPath;
    }

    QString printPath;
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0;
    int to = 0;
    QString pdfPath;
    int printAsked = 0;
    int pdfAsked = 0;
    // Holds -1 until askPrint runs, so an unasked dialog differs from one offered zero pages.
    int askedPageCount = -1;
    int askedCurrentPage = -1;
    QString suggested;
};

int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Counts "/Type /Page" entries; the lookahead keeps "/Pages" out. Returns -1 when the file
    // can't be opened, which the tests use to mean no file was written.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(file.readAll()).count(pageObject));
}

} // namespace

class TestViewerOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printThroughTheDialog_data();
    void printThroughTheDialog();
    void printFromTheKeyboard();
    void printFailureIsReported();
    void exportPdf_data();
    void exportPdf();
    void exportFailureIsReported();
    void cancelledExportLeavesNoFile();
    void refresh();
    void refreshNeedsASourceThatCan();
    void outputWaitsForPagesStillComing_data();
    void outputWaitsForPagesStillComing();

private:
    PrivateSettings m_settings;
    // One temporary folder for every test. Print paths carry the data tag so rows don't read each
    // other's files.
    QTemporaryDir m_dir;
    FakeDialogs m_dialogs;
    std::unique_ptr<viewer::ScopedViewerDialogs> m_installed;
};

void TestViewerOutput::initTestCase()
{
    useAppIdentity();
    QVERIFY(m_settings.isValid());
    QSettings().clear();
}

void TestViewerOutput::init()
{
    // The old installer is released before m_dialogs is replaced, then a new one wraps the fresh
    // fake, so every test starts with zero counts and empty paths.
    m_installed.reset();
    m_dialogs = FakeDialogs();
    m_installed = std::make_unique<viewer::ScopedViewerDialogs>(m_dialogs);
}

void TestViewerOutput::printThroughTheDialog_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    // pages is the count expected in the PDF: all 6, pages 2 to 4 giving 3, the current page
    // giving 1, and -1 when cancelled and no file exists.
    QTest::newRow("all pages") << true << int(QPrinter::AllPages) << 0 << 0 << 6;
    QTest::newRow("pages 2 to 4") << true << int(QPrinter::PageRange) << 2 << 4 << 3;
    QTest::newRow("current page") << true << int(QPrinter::CurrentPage) << 0 << 0 << 1;
    QTest::newRow("cancelled") << false << int(QPrinter::AllPages) << 0 << 0 << -1;
}

void TestViewerOutput::printThroughTheDialog()
{
    QFETCH(bool, accepted);
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    auto source = std::make_shared<FakeSource>(6);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setCurrentPage(3);
    const QString path = m_dir.filePath(
        QStringLiteral("print-%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag())));
    m_dialogs.printPath = accepted ? path : QString();
    m_dialogs.range = QPrinter::PrintRange(range);
    m_dialogs.from = from;
    m_dialogs.to = to;
    // Emptying the record means the checks below see only pointers set during print.
    source->m_pointers.clear();

    viewer->print();
    QCOMPARE(m_dialogs.printAsked, 1);
    QCOMPARE(m_dialogs.askedPageCount, 6);
    // Page 3 was made current before printing and is passed to the dialog unchanged.
    QCOMPARE(m_dialogs.askedCurrentPage, 3);
    QCOMPARE(pdfPageCount(path), pages);
    if (accepted) { // the pages were drawn under the busy pointer, which is gone after
        QVERIFY(!source->m_pointers.isEmpty());
        QCOMPARE(source->m_pointers.last(), platform::MousePointer::Hourglass);
    }
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

void TestViewerOutput::printFromTheKeyboard()
{
    auto viewer = showViewer(std::make_shared<FakeSource>(2));
    QVERIFY(viewer);
    viewer->pageArea()->setFocus();
    QTest::keyClick(viewer->pageArea(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_dialogs.printAsked, 1);
    QTest::keyClick(viewer->pageArea(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dialogs.pdfAsked, 1);
}

void TestViewerOutput::printFailureIsReported()
{
    auto source = std::make_shared<FakeSource>(4);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    // Reading page index 2 fails, so print must report one message naming the read failure and
    // restore the pointer.
    source->m_failingPage = 2;
    m_dialogs.printPath = m_dir.filePath(QStringLiteral("failing.pdf"));
    platform::ScopedMessageBoxFake boxes;
    viewer->print();
    QCOMPARE(boxes.messages().size(), 1);
    QVERIFY(boxes.messages().first().text.contains(QStringLiteral("Falha de leitura")));
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

void TestViewerOutput::exportPdf_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("named") << QStringLiteral("saida.pdf") << QStringLiteral("saida.pdf");
    // A name chosen without a suffix gets .pdf appended.
    QTest::newRow("no suffix") << QStringLiteral("saida2") << QStringLiteral("saida2.pdf");
    QTest::newRow("cancelled") << QString() << QString();
}

void TestViewerOutput::exportPdf()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    auto source = std::make_shared<FakeSource>(7);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    // The title contains a slash, which becomes an underscore in the suggested file name checked
    // below.
    viewer->setDocumentTitle(QStringLiteral("Vendas 01/2024"));
    m_dialogs.pdfPath = chosen.isEmpty() ? QString() : m_dir.filePath(chosen);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    viewer->exportPdf();
    QCOMPARE(m_dialogs.pdfAsked, 1);
    QCOMPARE(QFileInfo(m_dialogs.suggested).fileName(), QStringLiteral("Vendas 01_2024.pdf"));
    if (written.isEmpty()) {
        // A cancelled choice writes nothing into the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        return;
    }
    QCOMPARE(pdfPageCount(m_dir.filePath(written)), 7);
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

void TestViewerOutput::exportFailureIsReported()
{
    auto viewer = showViewer(std::make_shared<FakeSource>(2));
    QVERIFY(viewer);
    platform::ScopedMessageBoxFake boxes;
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/x.pdf"));
    // exportPdfTo skips the dialog. A path in a folder that doesn't exist fails with one message
    // and leaves no file.
    QVERIFY(!viewer->exportPdfTo(path));
    QCOMPARE(boxes.messages().size(), 1);
    QVERIFY(boxes.messages().first().text.startsWith(
        QStringLiteral("Não foi possível criar o arquivo")));
    QVERIFY(!QFile::exists(path));
}

void TestViewerOutput::cancelledExportLeavesNoFile()
{
    // Fifty pages, so page 20 lies well past the cancel point.
    auto source = std::make_shared<FakeSource>(50);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->pageArea()->viewport()->grab(); // the pages in view are fetched now, not during export
    // The user presses Cancel in the progress dialog while page 10 is written.
    source->m_onPage = [&](int index) {
        if (index != 10)
            return;
        auto *progress = viewer->findChild<QProgressDialog *>(QStringLiteral("jobProgress"));
        QVERIFY(progress);
        progress->cancel();
    };
    const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    QVERIFY(!viewer->exportPdfTo(path));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!source->m_fetched.contains(20)); // it stopped there
    // The progress dialog is gone once the export stops.
    QVERIFY(!viewer->findChild<QProgressDialog *>(QStringLiteral("jobProgress")));
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

void TestViewerOutput::refresh()
{
    auto source = std::make_shared<FakeSource>(10);
    // After refresh the source reports 4 pages, so current page 8 no longer exists.
    source->m_canRefresh = true;
    source->m_countAfterRefresh = 4;
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setCurrentPage(8);
    viewer->pageArea()->setFocus();
    QTest::keyClick(viewer->pageArea(), Qt::Key_F5);
    QCOMPARE(source->m_refreshes, 1);
    // The source saw the hourglass during refresh, and the pointer is restored afterwards.
    QCOMPARE(source->m_pointerDuringRefresh, platform::MousePointer::Hourglass);
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
    QCOMPARE(viewer->pageCount(), 4);
    QCOMPARE(viewer->currentPage(), 3); // the page the user was on is gone: the last one
}

void TestViewerOutput::refreshNeedsASourceThatCan()
{
    auto source = std::make_shared<FakeSource>(3);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    // Without m_canRefresh the action is disabled, and neither F5 nor a direct refresh call
    // reaches the source.
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("refresh"))->isEnabled());
    viewer->pageArea()->setFocus();
    QTest::keyClick(viewer->pageArea(), Qt::Key_F5);
    viewer->refresh();
    QCOMPARE(source->m_refreshes, 0);
}

void TestViewerOutput::outputWaitsForPagesStillComing_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("print") << true << false;
    QTest::newRow("print, waiting cancelled") << true << true;
    QTest::newRow("export") << false << false;
    QTest::newRow("export, waiting cancelled") << false << true;
}

// Pages still being laid out are waited for with the event loop running, so that the progress
// dialog paints and its Cancel gives the output up.
void TestViewerOutput::outputWaitsForPagesStillComing()
{
    QFETCH(bool, print);
    QFETCH(bool, cancel);
    auto source = std::make_shared<FakeSource>(2);
    source->m_complete = false;
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    const QString path = m_dir.filePath(
        QStringLiteral("waited-%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag())));
    m_dialogs.printPath = path;
    m_dialogs.pdfPath = path;
    bool progressShown = false;
    // Past the moment after which the progress dialog shows.
    QTimer::singleShot(900, viewer.get(), [&] {
        auto *progress = viewer->findChild<QProgressDialog *>(QStringLiteral("jobProgress"));
        progressShown = progress && progress->isVisible() &&
                        progress->labelText().endsWith(QStringLiteral("2 páginas prontas"));
        if (progress && cancel) {
            progress->cancel();
            return;
        }
        source->grow(5);
        source->m_complete = true;
        emit source->finished();
    });
    // The timer can only fire inside these calls, while they wait for pages.
    if (print)
        viewer->print();
    else
        viewer->exportPdf();
    QVERIFY(progressShown);
    // A cancelled wait ends before the print dialog is asked. Otherwise the dialog is offered all
    // 5 pages.
    QCOMPARE(m_dialogs.printAsked, print && !cancel ? 1 : 0);
    if (print && !cancel)
        QCOMPARE(m_dialogs.askedPageCount, 5);
    QCOMPARE(pdfPageCount(path), cancel ? -1 : 5);
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

QTEST_MAIN(TestViewerOutput)
#include "tst_vieweroutput.moc"
