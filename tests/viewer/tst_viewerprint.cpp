/*
 * Prints the viewer's document to a live CUPS queue through scripted print dialogs and compares
 * the pages the spooler received with the source pages. initTestCase starts the scheduler or skips
 * the whole test, and init installs a fresh set of dialog answers before every test. Each test
 * sets the printer, range, copies and collation, calls print once, and then checks either the
 * spooled pages or the one message box raised for a stopped queue.
 */
#include "FakeSource.h"
#include "platform/MessageBox.h"
#include "viewer/PageViewer.h"
#include "viewer/ScopedViewerDialogs.h"

#include "../support/AppIdentity.h"
#include "../support/CupsSpooler.h"
#include "../support/QueuePrintDialogs.h"

#include <QTest>

// The viewer's print through a real CUPS scheduler: the page range the user chose is printed
// here, the copies and their collation are made by the spooler, and the document it spools
// holds exactly those pages in that order.
class TestViewerPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void stoppedQueueIsReported();

private:
    // Created once in initTestCase and used by every test for its queues and spooled output.
    std::unique_ptr<CupsSpooler> m_cups;
    // Holds the answers the print dialog gives and counts how often it was asked.
    QueuePrintDialogs m_dialogs;
    std::unique_ptr<viewer::ScopedViewerDialogs> m_installed;
};

void TestViewerPrint::initTestCase()
{
    useAppIdentity();
    m_cups = std::make_unique<CupsSpooler>(QStringLiteral(ZV_CUPS_ENV));
    // Without a usable scheduler every test in this class is skipped, with the spooler's reason.
    if (!m_cups->isUsable())
        QSKIP(qPrintable(m_cups->skipReason()));
}

void TestViewerPrint::init()
{
    // The previous installation is dropped before the dialog answers are replaced, so each test
    // starts from default answers that are installed anew.
    m_installed.reset();
    m_dialogs = QueuePrintDialogs();
    m_installed = std::make_unique<viewer::ScopedViewerDialogs>(m_dialogs);
}

void TestViewerPrint::printsTheChosenPages_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("pages"); // from 1, in the order they come out
    QTest::newRow("all pages") << int(QPrinter::AllPages) << 0 << 0 << 1 << true
                               << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("pages 2 to 4, two collated copies")
        << int(QPrinter::PageRange) << 2 << 4 << 2 << true << QList<int>{2, 3, 4, 2, 3, 4};
    QTest::newRow("pages 2 to 4, two uncollated copies")
        << int(QPrinter::PageRange) << 2 << 4 << 2 << false << QList<int>{2, 2, 3, 3, 4, 4};
    // The viewer's current page is set to index 3, which is page 4 counting from 1.
    QTest::newRow("current page, two copies")
        << int(QPrinter::CurrentPage) << 0 << 0 << 2 << true << QList<int>{4, 4};
}

void TestViewerPrint::printsTheChosenPages()
{
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, pages);
    auto source = std::make_shared<FakeSource>(5);
    for (int i = 0; i < 5; ++i)
        source->m_extra.insert(i, {QStringLiteral("Relatório de conferência — folha %1").arg(i + 1),
                                   QStringLiteral("São João: R$ %1.234,56").arg(i + 1)});
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setDocumentTitle(QStringLiteral("Conferência"));
    viewer->setCurrentPage(3);
    m_dialogs.printerName = m_cups->queue();
    m_dialogs.range = QPrinter::PrintRange(range);
    m_dialogs.from = from;
    m_dialogs.to = to;
    m_dialogs.copies = copies;
    m_dialogs.collate = collate;
    platform::ScopedMessageBoxFake boxes;

    // The job has to be started before print is called, so that only this print's pages are read
    // back afterwards.
    m_cups->beginJob();
    viewer->print();
    QCOMPARE(m_dialogs.printAsked, 1);
    // A successful print raises no message box.
    QCOMPARE(boxes.messages().size(), 0);

    QString error;
    const QStringList spooled = m_cups->spooledPages(error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(spooled.size(), pages.size());
    for (int i = 0; i < spooled.size(); ++i)
        QCOMPARE(CupsSpooler::comparable(spooled.at(i)),
                 CupsSpooler::comparable(source->pageText(pages.at(i) - 1)));
}

void TestViewerPrint::stoppedQueueIsReported()
{
    auto source = std::make_shared<FakeSource>(2);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    m_dialogs.printerName = m_cups->stoppedQueue();
    platform::ScopedMessageBoxFake boxes;
    viewer->print();
    QCOMPARE(boxes.messages().size(), 1);
    QCOMPARE(boxes.messages().first().text,
             QStringLiteral("A impressora '%1' está parada e não pode imprimir agora. "
                            "Reative-a ou escolha outra impressora.")
                 .arg(m_cups->stoppedQueue()));
    // After the refusal, no job may be left waiting on the stopped queue, and the mouse pointer
    // must be back to default.
    QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(m_cups->pendingJobs(m_cups->stoppedQueue()), QStringList());
    QCOMPARE(platform::mousePointer(), platform::MousePointer::Default);
}

QTEST_MAIN(TestViewerPrint)
#include "tst_viewerprint.moc"
