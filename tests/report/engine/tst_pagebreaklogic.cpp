#include "report/engine/PageBreakLogic.h"

#include <QTest>

#include <algorithm>

using Logic = engine::PageBreakLogic;
using Placement = Logic::Placement;
using Decision = Logic::Decision;
using Where = Logic::Where;

Q_DECLARE_METATYPE(engine::PageCursor)
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(Decision)

namespace engine
{

// Names the decisions in failure messages (QTest finds this by argument lookup).
char *toString(PageBreakLogic::Decision decision)
{
    switch (decision) {
    case Decision::Place: return qstrdup("Place");
    case Decision::NewPage: return qstrdup("NewPage");
    case Decision::Skip: return qstrdup("Skip");
    case Decision::Overflow: return qstrdup("Overflow");
    }
    return qstrdup("?");
}

} // namespace engine

namespace
{

// The page of the layout tests: 4 inches high with half-inch margins (the body may start at
// 36 points and the bottom margin starts at 252) and a 20-point page footer, so the body ends
// at 232. A 20-point page header puts the body's top at 56. Details take 20 points; the outer
// group has a 20-point header and footer, the inner one 10-point ones.
Logic::Heights heights(bool keepTogether, bool repeatHeader)
{
    Logic::Heights h;
    h.top = 36;
    h.pageBottom = 252;
    h.pageFooters = {20};
    h.details = 20;
    h.groups = {{20, 20, keepTogether, repeatHeader}, {10, 10, false, false}};
    return h;
}

engine::PageCursor at(double y, bool bodyOnPage = true, bool breakPending = false)
{
    engine::PageCursor cursor;
    cursor.y = y;
    cursor.bodyTop = 56;
    cursor.bodyOnPage = bodyOnPage;
    cursor.breakPending = breakPending;
    return cursor;
}

Placement body(double height, double extent = 0, bool keepTogether = true,
               bool newPageBefore = false)
{
    return Placement::bodySection(height, std::max(height, extent), -1, keepTogether,
                                  newPageBefore);
}

Placement groupHeader(int level, double height)
{
    return Placement::bodySection(height, height, level, true, false);
}

} // namespace

class tst_PageBreakLogic : public QObject
{
    Q_OBJECT

private slots:
    void decisions_data();
    void decisions();
};

void tst_PageBreakLogic::decisions_data()
{
    QTest::addColumn<bool>("keepTogether"); // the outer group's rules
    QTest::addColumn<bool>("repeatHeader");
    QTest::addColumn<engine::PageCursor>("cursor");
    QTest::addColumn<Placement>("next");
    QTest::addColumn<Decision>("expected");

    // Whether a section fits, and the footer reserve.
    // A detail with room to spare goes where the cursor stands.
    QTest::newRow("detail fits") << false << false << at(200) << body(20) << Decision::Place;
    // It may end exactly where the page footer begins.
    QTest::newRow("detail fills the body")
        << false << false << at(212) << body(20) << Decision::Place;
    // Heights summed from twips in doubles may overshoot by a hair: that still fits.
    QTest::newRow("within the tolerance")
        << false << false << at(212.005) << body(20) << Decision::Place;
    // A little more does not.
    QTest::newRow("past the tolerance")
        << false << false << at(212.02) << body(20) << Decision::NewPage;
    // The room of the page footer is kept on every page, though the sheet goes on below it.
    QTest::newRow("into the footer reserve")
        << false << false << at(220) << body(20) << Decision::NewPage;
    // With no body on the page yet, a new page would give no more room: the section cannot be
    // placed (headers repeated above it took what it needs).
    QTest::newRow("too tall under the headers")
        << false << false << at(76, false) << body(165) << Decision::Overflow;
    // Page footers fill the reserve down to the bottom margin.
    QTest::newRow("page footer in the reserve")
        << false << false << at(232) << Placement::fixed(20, Where::PageFoot) << Decision::Place;
    // One taller than the reserve would run into the bottom margin.
    QTest::newRow("page footer past the margin")
        << false << false << at(232) << Placement::fixed(30, Where::PageFoot) << Decision::Overflow;
    // The page header stands at the top of every page.
    QTest::newRow("page header") << false << false << at(36, false)
                                 << Placement::fixed(20, Where::PageTop) << Decision::Place;
    // The report header never moves: one that reaches the page footer cannot be placed.
    QTest::newRow("report header too tall")
        << false << false << at(36, false) << Placement::fixed(200, Where::PageTop)
        << Decision::Overflow;

    // New page before and after.
    // A section that asks for a new page before it gets one when the page holds body already...
    QTest::newRow("new page before")
        << false << false << at(100) << body(20, 0, true, true) << Decision::NewPage;
    // ...and not when it would leave a page with only its headers.
    QTest::newRow("new page before, page still empty")
        << false << false << at(56, false) << body(20, 0, true, true) << Decision::Place;
    // The section after one that asked for a new page after it starts a new page.
    QTest::newRow("new page after the last section")
        << false << false << at(100, true, true) << body(20) << Decision::NewPage;

    // Sections with subreports (the extent is the section with its subreport lines).
    // One that keeps together moves whole to the next page when it would run past the body...
    QTest::newRow("kept together, moves whole")
        << false << false << at(150) << body(20, 100) << Decision::NewPage;
    // ...one that does not starts here, and its lines carry on to the next page...
    QTest::newRow("not kept together, starts here")
        << false << false << at(150) << body(20, 100, false) << Decision::Place;
    // ...as long as the section itself fits.
    QTest::newRow("not kept together, too low")
        << false << false << at(220) << body(20, 100, false) << Decision::NewPage;
    // Longer than any page, it starts at the top of the body where it stands.
    QTest::newRow("kept together, longer than a page")
        << false << false << at(56, false) << body(20, 300) << Decision::Place;

    // A group header is kept with the first detail.
    // A group starts where its header, the inner group's header and a detail fit (50 points).
    QTest::newRow("group starts") << false << false << at(182) << Placement::groupStart(0)
                                  << Decision::Place;
    // Its header is never left alone at the foot of a page.
    QTest::newRow("group header alone at the foot")
        << false << false << at(190) << Placement::groupStart(0) << Decision::NewPage;
    // An inner group needs its own header and a detail (30 points).
    QTest::newRow("inner group starts")
        << false << false << at(202) << Placement::groupStart(1) << Decision::Place;
    QTest::newRow("inner group header alone")
        << false << false << at(205) << Placement::groupStart(1) << Decision::NewPage;
    // The outer header section itself keeps with the inner header and a detail.
    QTest::newRow("header section with what follows")
        << false << false << at(190) << groupHeader(0, 20) << Decision::NewPage;
    // The innermost header section keeps with a detail only.
    QTest::newRow("inner header section")
        << false << false << at(202) << groupHeader(1, 10) << Decision::Place;
    // On a page with no body yet a group starts where it stands.
    QTest::newRow("group starts on a fresh page")
        << false << false << at(220, false) << Placement::groupStart(0) << Decision::Place;

    // Groups kept together. Outer group of 5 records in 1 outer and 2 inner groups:
    // 5 * 20 + 1 * (20 + 20) + 2 * (10 + 10) = 180 points, within a body of 196.
    // It starts on a new page when it fits on one but not in what is left of this one...
    QTest::newRow("group kept together moves")
        << true << false << at(100) << Placement::wholeGroup(0, 5, {1, 2}) << Decision::NewPage;
    // ...and where it stands when it fits there.
    QTest::newRow("group kept together fits")
        << true << false << at(52) << Placement::wholeGroup(0, 5, {1, 2}) << Decision::Place;
    // A group longer than a page keeps only its own header with a detail (40 points), not
    // the inner header the plain rule asks for (50 points would not fit here).
    QTest::newRow("group kept together, longer than a page")
        << true << false << at(185) << Placement::wholeGroup(0, 10, {1, 2}) << Decision::Place;
    // Without the rule the group asks for its header, the inner header and a detail, which
    // do not fit there.
    QTest::newRow("group not kept together")
        << false << false << at(185) << Placement::wholeGroup(0, 10, {1, 2}) << Decision::NewPage;

    // Repeated group headers at the top of a page the group runs on to.
    // Repeated when the group asks for it...
    QTest::newRow("header repeated") << false << true << at(56, false)
                                     << Placement::fixed(20, Where::PageTop, 0) << Decision::Place;
    // ...left out when it does not.
    QTest::newRow("header not repeated")
        << false << false << at(56, false) << Placement::fixed(20, Where::PageTop, 0)
        << Decision::Skip;

    // Subreport lines, which run on over pages.
    // A line that fits goes under the one before.
    QTest::newRow("line fits") << false << false << at(200)
                               << Placement::subreportLine(20, Where::Body) << Decision::Place;
    // One that does not goes on under the headers of the next page.
    QTest::newRow("line carries on")
        << false << false << at(220) << Placement::subreportLine(20, Where::Body)
        << Decision::NewPage;
    // Right under the headers already, it could not fit on any page.
    QTest::newRow("line longer than the body")
        << false << false << at(56) << Placement::subreportLine(180, Where::Body)
        << Decision::Overflow;
    // Lines of a subreport in the report header stay on the first page.
    QTest::newRow("line in the report header")
        << false << false << at(220) << Placement::subreportLine(20, Where::PageTop)
        << Decision::Overflow;
}

void tst_PageBreakLogic::decisions()
{
    QFETCH(bool, keepTogether);
    QFETCH(bool, repeatHeader);
    QFETCH(engine::PageCursor, cursor);
    QFETCH(Placement, next);
    QFETCH(Decision, expected);
    const Logic logic(heights(keepTogether, repeatHeader));
    QCOMPARE(logic.bottom(), 232.0);
    QCOMPARE(logic.decide(cursor, next), expected);
}

QTEST_MAIN(tst_PageBreakLogic)
#include "tst_pagebreaklogic.moc"
