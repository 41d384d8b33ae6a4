// Pages laid out on a thread of their own while the viewer shows the first ones: the same
// pages as a layout at once, failures told without losing what was laid out, and a source
// that goes away or lays out again stops its work cleanly.
#include "EngineTestSupport.h"
#include "LayoutFixtures.h"

#include "report/engine/PageStore.h"
#include "report/engine/ReportLayout.h"
#include "report/engine/ReportRun.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace enginetest;
using engine::LaidOutReport;

namespace
{

// Two regions of `count` records each.
std::shared_ptr<engine::RowSet> manySales(int count, const QString &name = u"item"_s)
{
    // The first `count` rows are region A and the next `count` region B, named "<name> 1" up to
    // "<name> 2*count" with value i; for example, count 2 gives A: item 1, item 2 and B: item 3,
    // item 4.
    auto rows = std::make_shared<engine::RowSet>(
        QList<engine::RowSet::Column>{{u"Regiao"_s, engine::RowSet::String},
                                      {u"Nome"_s, engine::RowSet::String},
                                      {u"Valor"_s, engine::RowSet::Double}});
    for (int i = 1; i <= 2 * count; ++i)
        rows->addRow({i <= count ? u"A"_s : u"B"_s, u"%1 %2"_s.arg(name).arg(i), double(i)});
    return rows;
}

// The definition is written to r.rpt in `dir` and opened, then table 1 is handed `rows` as its
// data source, so the report reads these records and opens no database for that table.
std::shared_ptr<engine::Report> open(const QTemporaryDir &dir, const QJsonObject &definition,
                                     std::shared_ptr<engine::RowSet> rows)
{
    auto report = engine::Application().OpenReport(
        writeFile(dir, u"r.rpt"_s, QJsonDocument(definition).toJson()));
    report->Database().Tables().Item(1)->SetDataSource(std::move(rows), 3);
    return report;
}

// Page texts in page order, so comparing two of these lists checks both the number of pages and
// the text of each one.
QStringList textsOf(const LaidOutReport &pages)
{
    QStringList texts;
    for (int i = 0; i < pages.pageCount(); ++i)
        texts << pages.pageText(i);
    return texts;
}

// Each group appears as "title@pageIndex", so a group that starts on a different page fails the
// comparison even when its title is the same.
QStringList groupsOf(const LaidOutReport &pages)
{
    QStringList groups;
    for (const pages::GroupEntry &entry : pages.groups())
        groups << u"%1@%2"_s.arg(entry.title).arg(entry.pageIndex);
    return groups;
}

} // namespace

class tst_EngineBackground : public QObject
{
    Q_OBJECT

private slots:
    void samePagesAsAtOnce_data();
    void samePagesAsAtOnce();
    void failureKeepsWhatWasLaidOut();
    void destroyedWhileLayingOut();
    void refreshLaysOutAgain();
    void pageFileGivesThePagesBack();
};

// Each row picks whether the report prints a total page count, which needs every page counted
// first, and the mode the background layout uses.
void tst_EngineBackground::samePagesAsAtOnce_data()
{
    QTest::addColumn<bool>("totalPages");
    QTest::addColumn<LaidOutReport::Pages>("mode");
    QTest::newRow("Página N de M: counted first") << true << LaidOutReport::Pages::InBackground;
    QTest::newRow("no total page count") << false << LaidOutReport::Pages::InBackground;
    // Streamed keeps only a few pages in memory: the rest come back from the page file.
    QTest::newRow("streamed") << true << LaidOutReport::Pages::Streamed;
}

void tst_EngineBackground::samePagesAsAtOnce()
{
    QFETCH(bool, totalPages);
    QFETCH(LaidOutReport::Pages, mode);
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    // Without a total page count, the last section (the footer) is removed from this copy of the
    // definition only.
    if (!totalPages) {
        QJsonArray sections = definition[u"sections"_s].toArray();
        sections.removeLast(); // the page footer with "Página N de M"
        definition[u"sections"_s] = sections;
    }
    const auto report = open(dir, definition, manySales(1000));
    // The reference layout is done at once on this thread. Its more than 100 pages make the
    // background layout announce its progress many times before it finishes.
    const LaidOutReport atOnce(report);
    QVERIFY(atOnce.pageCount() > 100);

    // The spies are attached before any waiting. done.wait runs the event loop for up to 60 s
    // until finished arrives, and the announcements are collected during that time.
    LaidOutReport background(report, nullptr, {}, mode);
    QSignalSpy counts(&background, &pages::PageSource::pageCountChanged);
    QSignalSpy done(&background, &pages::PageSource::finished);
    QSignalSpy failed(&background, &pages::PageSource::sourceFailed);
    QVERIFY(done.wait(60000));
    QCOMPARE(done.count(), 1);
    QVERIFY(failed.isEmpty());
    QVERIFY(background.isComplete());
    // Each announcement counts finished pages, never fewer than the one before.
    int last = 0;
    for (const QList<QVariant> &count : counts) {
        QVERIFY(count.at(0).toInt() >= last);
        last = count.at(0).toInt();
    }
    // The last announcement must equal the page count of the layout done at once, so no page is
    // left uncounted.
    QCOMPARE(last, atOnce.pageCount());
    // Same page texts and same group positions prove the background layout is page for page the
    // one done at once.
    QCOMPARE(textsOf(background), textsOf(atOnce));
    QCOMPARE(groupsOf(background), groupsOf(atOnce));
}

// A formula that fails on the way: the message says where, and the pages before stay.
void tst_EngineBackground::failureKeepsWhatWasLaidOut()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    QJsonArray sections = definition[u"sections"_s].toArray();
    // The footer goes, and section 2 becomes the details. Its second field divides by zero only at
    // record 700, which the 1000 records (500 per region) reach after many pages.
    sections.removeLast();
    sections[2] =
        section(u"details"_s, {field(u"{V.Nome}"_s),
                               field(u"if RecordNumber = 700 then {V.Valor} / 0 else 1"_s, 4000)});
    definition[u"sections"_s] = sections;
    const auto report = open(dir, definition, manySales(500));
    LaidOutReport background(report, nullptr, {}, LaidOutReport::Pages::InBackground);
    QSignalSpy done(&background, &pages::PageSource::finished);
    QSignalSpy failed(&background, &pages::PageSource::sourceFailed);
    QVERIFY(done.wait(60000));
    // Exactly one failure is told, and finished still arrives once the failure has been told.
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(u"O relatório parou de ser paginado depois da página "_s),
             qPrintable(message));
    // The pages laid out before record 700 stay readable, and the source counts as complete even
    // though it stopped early.
    QVERIFY(background.pageCount() > 10);
    QVERIFY(background.pageText(0).contains(u"item 1"_s));
    QVERIFY(background.isComplete());
}

// Closing the window while pages are still coming: the work stops, nothing is told after.
void tst_EngineBackground::destroyedWhileLayingOut()
{
    QTemporaryDir dir;
    // 40000 records, so the layout is still running after the short waits.
    const auto report = open(dir, baseReport(), manySales(20000));
    // Closed at once, after 1 ms and after 50 ms, each time on a fresh layout of the same report.
    for (int wait : {0, 1, 50}) {
        auto background = std::make_unique<LaidOutReport>(
            report, nullptr, std::function<bool(int)>(), LaidOutReport::Pages::InBackground);
        QSignalSpy done(background.get(), &pages::PageSource::finished);
        QTest::qWait(wait);
        // A fast machine may finish within the longer waits; closed at once, it may not.
        if (wait == 0)
            QVERIFY(!background->isComplete());
        const qsizetype before = done.count();
        // The layout is destroyed while it may still be working. Any signal already queued would
        // be delivered by processEvents, and the unchanged count shows none was.
        background.reset();
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), before);
    }
}

void tst_EngineBackground::refreshLaysOutAgain()
{
    QTemporaryDir dir;
    const auto report = open(dir, baseReport(), manySales(300));
    LaidOutReport background(report, nullptr, {}, LaidOutReport::Pages::InBackground);
    QSignalSpy done(&background, &pages::PageSource::finished);
    QSignalSpy reset(&background, &pages::PageSource::reset);
    QVERIFY(done.wait(60000));
    QVERIFY(background.pageText(0).contains(u"item 1"_s));

    // The table gets new records named "novo …" before refresh.
    report->Database().Tables().Item(1)->SetDataSource(manySales(300, u"novo"_s), 3);
    background.refresh();
    // reset is counted right after refresh returns, with no event loop run in between.
    QCOMPARE(reset.count(), 1);
    QVERIFY(done.wait(60000));
    QVERIFY(background.pageText(0).contains(u"novo 1"_s));
    // No "item " text is left anywhere, so none of the old pages survive the refresh.
    QVERIFY(!textsOf(background).join(u' ').contains(u"item "_s));
}

// Pages kept in the page file come back as they were laid out, accents, empty texts and
// styles included.
void tst_EngineBackground::pageFileGivesThePagesBack()
{
    QTemporaryDir dir;
    QJsonObject definition = baseReport();
    QJsonArray sections = definition[u"sections"_s].toArray();
    sections[2] = section(u"details"_s, {field(u"{V.Nome}"_s), field(u"{V.Valor}"_s, 4000),
                                         QJsonObject{{u"type"_s, u"box"_s},
                                                     {u"x"_s, 0},
                                                     {u"width"_s, 8000},
                                                     {u"height"_s, 300},
                                                     {u"fill"_s, u"#eeeeee"_s}}});
    definition[u"sections"_s] = sections;
    const auto report = open(dir, definition, manySales(400, u"ação Ü ✓"_s));
    // A fixed time, so both layouts print the same date and time and their pages can be compared.
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 0));
    const auto run = engine::ReportLayout::prepare(*report, when);
    // Both stores get the same page size and differ only in the second argument, 1000000 here and
    // 0 below. Each paginate gets its own prepared run from prepare.
    engine::PageStore inMemory(engine::ReportLayout::pageSize(*report), 1000000);
    engine::ReportLayout::paginate(*report, *run, inMemory, when);
    const auto again = engine::ReportLayout::prepare(*report, when);
    engine::PageStore inFile(engine::ReportLayout::pageSize(*report), 0);
    engine::ReportLayout::paginate(*report, *again, inFile, when);
    QVERIFY(inMemory.pageCount() > 50);
    QCOMPARE(inFile.pageCount(), inMemory.pageCount());
    for (int i = 0; i < inMemory.pageCount(); ++i) {
        const pages::Page expected = inMemory.page(i);
        const pages::Page page = inFile.page(i);
        QCOMPARE(page.text, expected.text);
        QCOMPARE(page.items.size(), expected.items.size());
        // Item by item, text, rectangle, font, kind and fill must survive the page file unchanged.
        for (std::size_t k = 0; k < page.items.size(); ++k) {
            QCOMPARE(page.items[k].text, expected.items[k].text);
            QCOMPARE(page.items[k].rect, expected.items[k].rect);
            QCOMPARE(page.items[k].font, expected.items[k].font);
            QCOMPARE(int(page.items[k].kind), int(expected.items[k].kind));
            QCOMPARE(page.items[k].fill, expected.items[k].fill);
        }
        QCOMPARE(inFile.pageText(i), inMemory.pageText(i));
    }
    // Page 1 holds names with accents, Ü and ✓, so these characters must round-trip through the
    // page file.
    QVERIFY(inFile.pageText(1).contains(u"ação Ü ✓"_s));
}

QTEST_MAIN(tst_EngineBackground)
#include "tst_engine_background.moc"
