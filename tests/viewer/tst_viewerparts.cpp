/*
 * Checks the viewer's pure helpers one at a time: page layout geometry, zoom steps, parsing of a
 * typed page number, where search hits land on drawn text, the finder that walks hits page by
 * page, and the folding that makes search ignore accents, case and blank width. Each `_data`
 * function feeds rows to the test of the same name, which builds a small page or layout and
 * compares results against numbers worked out from the item rectangles and font advances.
 */
#include "viewer/PageLayout.h"
#include "viewer/TextFinder.h"
#include "viewer/TextSearch.h"
#include "viewer/ViewerToolBar.h"
#include "viewer/Zoom.h"

#include "pages/TextMetrics.h"

#include <QtTest>

class TestViewerParts : public QObject
{
    Q_OBJECT

private slots:
    void layoutStacksPagesWithGaps();
    void layoutFindsThePageAtAHeight_data();
    void layoutFindsThePageAtAHeight();
    void layoutScalesAndCentres();
    void zoomSteps_data();
    void zoomSteps();
    void typedPageNumber_data();
    void typedPageNumber();
    void hitsArePlacedOnTheText_data();
    void hitsArePlacedOnTheText();
    void finderWalksTheHits();
    void finderReportsNothing();
    void finderCountsTextAcrossItems();
    void foldingKeepsPlaces();
    void findIgnoresAccentsAndCase_data();
    void findIgnoresAccentsAndCase();
    void accentedHitCoversItsLetters();
    void matchAcrossItems_data();
    void matchAcrossItems();
};

void TestViewerParts::layoutStacksPagesWithGaps()
{
    viewer::PageLayout layout;
    // Pages stack in one column, so page 1's top is gap + 200 + gap and the content height adds a
    // gap after the last page as well.
    layout.append(QSizeF(100, 200));
    layout.append(QSizeF(100, 300));
    const int gap = viewer::PageLayout::kGap;
    QCOMPARE(layout.pageRect(0), QRect(gap, gap, 100, 200));
    QCOMPARE(layout.pageRect(1), QRect(gap, gap + 200 + gap, 100, 300));
    QCOMPARE(layout.contentHeight(), gap + 200 + gap + 300 + gap);
    QCOMPARE(layout.contentWidth(), 100 + 2 * gap);
    // The tallest page gives 300 here; both widths are equal, so the rows only check the height.
    QCOMPARE(layout.largestPointSize(), QSizeF(100, 300));
}

void TestViewerParts::layoutFindsThePageAtAHeight_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("page");
    const int gap = viewer::PageLayout::kGap;
    // With three 100-high pages, page i spans from gap + i * (100 + gap); heights above the first
    // page clamp to page 0 and heights below the last clamp to page 2.
    QTest::newRow("above everything") << -50 << 0;
    QTest::newRow("top gap") << 0 << 0;
    QTest::newRow("first page") << gap + 10 << 0;
    // gap + 101 lies in the gap below page 0, and the expected page is 1, so a gap is counted with
    // the page under it.
    QTest::newRow("gap after first") << gap + 100 + 1 << 1;
    QTest::newRow("second page") << 2 * gap + 150 << 1;
    QTest::newRow("last page") << 3 * gap + 250 << 2;
    QTest::newRow("below everything") << 100000 << 2;
}

void TestViewerParts::layoutFindsThePageAtAHeight()
{
    QFETCH(int, y);
    QFETCH(int, page);
    viewer::PageLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.append(QSizeF(100, 100));
    QCOMPARE(layout.pageAt(y), page);
}

void TestViewerParts::layoutScalesAndCentres()
{
    viewer::PageLayout layout;
    layout.append(QSizeF(100, 100));
    layout.append(QSizeF(50, 100)); // a narrower page sits in the middle of the column
    // At scale 2 the column is 200 wide, so the 50-wide page becomes 100 wide and its left is gap
    // + (200 - 100) / 2 = gap + 50.
    layout.setScale(2.0);
    const int gap = viewer::PageLayout::kGap;
    QCOMPARE(layout.pageRect(0).size(), QSize(200, 200));
    QCOMPARE(layout.pageRect(1), QRect(gap + 50, gap + 200 + gap, 100, 200));
    // Five points below page 1's top must still map back to page 1 after scaling.
    QCOMPARE(layout.pageAt(layout.pageRect(1).top() + 5), 1);
    layout.append(QSizeF(0, 0)); // no usable size still takes room
    QVERIFY(layout.pageRect(2).height() > 0);
}

void TestViewerParts::zoomSteps_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("next");
    QTest::addColumn<double>("previous");
    // The rows show steps at 0.5, 0.75, 1.0, 1.25, 3.0 and 4.0; a factor between steps moves to
    // the nearest step on that side.
    QTest::newRow("100%") << 1.0 << 1.25 << 0.75;
    QTest::newRow("between steps (fit width)") << 1.1 << 1.25 << 1.0;
    // At either end of the range the factor stays put, and a factor below the range goes to 0.5
    // both ways.
    QTest::newRow("top") << 4.0 << 4.0 << 3.0;
    QTest::newRow("bottom") << 0.5 << 0.75 << 0.5;
    QTest::newRow("below the range") << 0.3 << 0.5 << 0.5;
}

void TestViewerParts::zoomSteps()
{
    QFETCH(double, factor);
    QFETCH(double, next);
    QFETCH(double, previous);
    QCOMPARE(viewer::nextZoomStep(factor), next);
    QCOMPARE(viewer::previousZoomStep(factor), previous);
}

void TestViewerParts::typedPageNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("number") << QStringLiteral("7") << 7;
    // Only the leading number counts, so the "12 de 20" the box shows reads as 12; text that is
    // not a positive number gives 0.
    QTest::newRow("as shown") << QStringLiteral("12 de 20") << 12;
    QTest::newRow("blanks") << QStringLiteral("  3 ") << 3;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << QStringLiteral("-4") << 0;
    // A number too large for a page count is held at 999999999.
    QTest::newRow("huge") << QStringLiteral("99999999999999") << 999999999;
}

void TestViewerParts::typedPageNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(viewer::ViewerToolBar::typedPageNumber(text), number);
}

void TestViewerParts::hitsArePlacedOnTheText_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("stretch");
    QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignTop) << 1.0;
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignTop) << 1.0;
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter) << 1.0;
    QTest::newRow("double width") << int(Qt::AlignLeft | Qt::AlignBottom) << 2.0;
}

void TestViewerParts::hitsArePlacedOnTheText()
{
    QFETCH(int, alignment);
    QFETCH(double, stretch);
    pages::DrawItem item;
    item.rect = QRectF(100, 200, 300, 40);
    // Folded, "TOTAL" matches the text twice: at character 0 and at character 9, after "total do
    // ".
    item.text = QStringLiteral("total do Total");
    item.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    item.font.setPointSizeF(10);
    item.alignment = alignment;
    item.stretchX = stretch;
    pages::Page page;
    page.size = QSizeF(595, 842);
    page.items.push_back(item);
    pages::DrawItem line;
    line.kind = pages::DrawItem::Kind::Line;
    // The line item has no text; the expected count of two shows that it adds no hit.
    page.items.push_back(line);

    const QList<viewer::TextHit> found = viewer::findOnPage(page, QStringLiteral("TOTAL"));
    QCOMPARE(found.size(), 2);
    QList<QRectF> hits;
    for (const viewer::TextHit &hit : found) {
        QCOMPARE(hit.rects.size(), 1); // within one item
        hits.append(hit.rects.first());
    }
    const pages::TextMetrics metrics(item.font);
    // The font is monospaced, so every character's width is the advance of one letter times the
    // horizontal stretch.
    const double charWidth = metrics.advance(QStringLiteral("t")) * stretch; // monospaced
    QVERIFY(qAbs(hits.at(0).width() - 5 * charWidth) < 0.01);
    // The second hit starts nine characters after the first, the length of "total do ".
    QVERIFY(qAbs(hits.at(1).left() - hits.at(0).left() - 9 * charWidth) < 0.01);
    // The whole 14-character text is placed inside the item by its alignment, and the first hit
    // must start where the text starts.
    const double width = 14 * charWidth;
    double left = item.rect.left();
    if (alignment & Qt::AlignRight)
        left = item.rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - width / 2;
    QVERIFY(qAbs(hits.at(0).left() - left) < 0.01);
    // One unit of vertical slack lets a hit be a little taller than its item.
    QVERIFY(item.rect.adjusted(0, -1, 0, 1).contains(hits.at(1)));
}

namespace
{

// Page texts by index; every page holds each word once per occurrence in its text.
viewer::TextFinder finderOver(const QStringList &texts)
{
    // The finder gets three callables: the page count, a page's text, and how many placed hits a
    // page holds, taken here as the number of "ab" in that text.
    return viewer::TextFinder(
        {[texts] { return int(texts.size()); }, [texts](int page) { return texts.at(page); },
         [texts](int page) { return int(texts.at(page).count(QStringLiteral("ab"))); }});
}

using Hit = std::pair<int, int>;
// Turns a finder result into (page, index), with (-1, -1) when nothing was found.
Hit pair(const std::optional<viewer::TextFinder::Hit> &hit)
{
    return hit ? Hit{hit->page, hit->index} : Hit{-1, -1};
}

} // namespace

void TestViewerParts::finderWalksTheHits()
{
    viewer::TextFinder finder = finderOver(
        {QStringLiteral("x"), QStringLiteral("ab ab"), QStringLiteral("x"), QStringLiteral("ab")});
    // Pages 0 to 3 read "x", "ab ab", "x", "ab"; starting at page 2, the first hit forward is on
    // page 3.
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(3, 0)); // starts where the user is
    // Repeating the same text goes on from the last hit rather than from the page passed in.
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(1, 0)); // wraps at the end
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(1, 1));
    // Going backward from (1, 1) gives the earlier hit on the same page, then wraps to the last
    // page.
    QCOMPARE(pair(finder.previous(QStringLiteral("ab"), 2)), Hit(1, 0));
    QCOMPARE(pair(finder.previous(QStringLiteral("ab"), 2)), Hit(3, 0)); // wraps at the start
    QCOMPARE(pair(finder.next(QStringLiteral("AB"), 0)), Hit(1, 0));     // new text, case ignored
}

void TestViewerParts::finderReportsNothing()
{
    viewer::TextFinder finder = finderOver({QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(!finder.next(QStringLiteral("ab"), 0));
    QVERIFY(!finder.previous(QStringLiteral("ab"), 1));
    // An empty search text never finds anything.
    QVERIFY(!finder.next(QString(), 0));
    viewer::TextFinder none = finderOver({});
    QVERIFY(!none.next(QStringLiteral("ab"), 0));
}

void TestViewerParts::finderCountsTextAcrossItems()
{
    // "a b" matches the page text but no item holds it: the page is a hit without a place.
    viewer::TextFinder finder(
        {[] { return 2; }, [](int page) { return page == 1 ? QStringLiteral("a b") : QString(); },
         [](int) { return 0; }});
    // A page counted as a hit but holding no placed hit reports index -1; it is the only hit, so
    // the next search lands on it again.
    QCOMPARE(pair(finder.next(QStringLiteral("a b"), 0)), Hit(1, -1));
    QCOMPARE(pair(finder.next(QStringLiteral("a b"), 0)), Hit(1, -1));
}

namespace
{

// A left and top aligned monospaced item, so hit rectangles can be worked out from font advances.
pages::DrawItem textItem(const QString &text, const QRectF &rect)
{
    pages::DrawItem item;
    item.rect = rect;
    item.text = text;
    item.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    item.font.setPointSizeF(10);
    item.alignment = Qt::AlignLeft | Qt::AlignTop;
    return item;
}

pages::Page pageOf(const QList<pages::DrawItem> &items)
{
    pages::Page page;
    page.size = QSizeF(595, 842);
    for (const pages::DrawItem &item : items)
        page.items.push_back(item);
    return page;
}

// Advance of a text in the same font textItem uses.
double advance(const QString &text)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(10);
    return pages::TextMetrics(font).advance(text);
}

} // namespace

void TestViewerParts::foldingKeepsPlaces()
{
    // Decomposed accents drop out; every folded letter points back at its source.
    const viewer::FoldedText folded =
        viewer::foldForSearch(QStringLiteral("AÇÃO  e\tJo") + QStringLiteral("a\u0303o"));
    // Source indices: A0 Ç1 Ã2 O3, blanks at 4 and 5, e6, tab7, J8 o9 a10, combining tilde 11,
    // o12.
    QCOMPARE(folded.text, QStringLiteral("acao e joao"));
    // The two blanks fold to one blank that points at 4, the tab becomes a blank at 7, and the
    // tilde at 11 has no entry.
    QCOMPARE(folded.origin, (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12}));
}

void TestViewerParts::findIgnoresAccentsAndCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<int>("hits");
    QTest::newRow("plain finds accented")
        << QStringLiteral("Cliente: João da Silva") << QStringLiteral("joao") << 1;
    QTest::newRow("cedilla and tilde")
        << QStringLiteral("Ação de cobrança") << QStringLiteral("acao") << 1;
    QTest::newRow("capitals with accents")
        << QStringLiteral("AÇÃO ORDINÁRIA") << QStringLiteral("ação ordinaria") << 1;
    QTest::newRow("accented finds plain")
        << QStringLiteral("acao e reacao") << QStringLiteral("AÇÃO") << 2;
    QTest::newRow("decomposed accents")
        << QStringLiteral("Jo") + QStringLiteral("a\u0303o") << QStringLiteral("joão") << 1;
    QTest::newRow("blanks of any width")
        << QStringLiteral("São   Paulo") << QStringLiteral("sao paulo") << 1;
    QTest::newRow("other letters stay apart")
        << QStringLiteral("jogo de cena") << QStringLiteral("joao") << 0;
    // A trailing blank in the search must match a blank in the text, so "pao " does not find "pão"
    // at the end of the text.
    QTest::newRow("a blank searched must be there")
        << QStringLiteral("pão") << QStringLiteral("pao ") << 0;
}

void TestViewerParts::findIgnoresAccentsAndCase()
{
    QFETCH(QString, text);
    QFETCH(QString, searched);
    QFETCH(int, hits);
    // textMatches works on the text alone and must agree with whether findOnPage finds anything.
    QCOMPARE(viewer::textMatches(text, searched), hits > 0);
    const pages::Page page = pageOf({textItem(text, QRectF(50, 50, 400, 20))});
    QCOMPARE(viewer::findOnPage(page, searched).size(), hits);
}

void TestViewerParts::accentedHitCoversItsLetters()
{
    const QString text = QStringLiteral("Ref. AÇÃO FINAL");
    const pages::Page page = pageOf({textItem(text, QRectF(50, 50, 400, 20))});
    const QList<viewer::TextHit> hits = viewer::findOnPage(page, QStringLiteral("acao"));
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().rects.size(), 1);
    const QRectF rect = hits.first().rects.first();
    // The hit is mapped back through the folding to the source letters, so it starts after "Ref. "
    // and is as wide as "AÇÃO" in the item's font.
    QVERIFY(qAbs(rect.left() - (50 + advance(QStringLiteral("Ref. ")))) < 0.01);
    QVERIFY(qAbs(rect.width() - advance(QStringLiteral("AÇÃO"))) < 0.01);
}

void TestViewerParts::matchAcrossItems_data()
{
    const double row = 14;
    QTest::addColumn<QList<pages::DrawItem>>("items");
    QTest::addColumn<QString>("searched");
    // The expected number of rectangles: one for each item the single hit runs across.
    QTest::addColumn<int>("rects"); // of the one hit; 0 for none
    // Items on one row with space between them read as if a blank separates them, so "geral:
    // 1.234" is found.
    QTest::newRow("label and value on a row")
        << QList<pages::DrawItem>{textItem(QStringLiteral("Total geral:"),
                                           QRectF(50, 50, 100, row)),
                                  textItem(QStringLiteral("1.234,00"), QRectF(200, 50, 80, row))}
        << QStringLiteral("geral: 1.234") << 2;
    // The second item starts exactly where "Jo" ends, so the two read as one word with no blank
    // between them.
    QTest::newRow("runs that touch, as a line printer's bold")
        << QList<pages::DrawItem>{textItem(QStringLiteral("Jo"),
                                           QRectF(50, 50, advance(QStringLiteral("Jo")), row)),
                                  textItem(
                                      QStringLiteral("ão Silva"),
                                      QRectF(50 + advance(QStringLiteral("Jo")), 50, 100, row))}
        << QStringLiteral("joao") << 2;
    QTest::newRow("from one row to the next")
        << QList<pages::DrawItem>{textItem(QStringLiteral("Maria da"), QRectF(50, 50, 100, row)),
                                  textItem(QStringLiteral("Conceição"),
                                           QRectF(50, 50 + row, 100, row))}
        << QStringLiteral("da conceicao") << 2;
    // Items are read by their place on the page, not by the order they are listed, so this case
    // expects the same hit as the one before.
    QTest::newRow("items given out of reading order")
        << QList<pages::DrawItem>{textItem(QStringLiteral("Conceição"),
                                           QRectF(50, 50 + row, 100, row)),
                                  textItem(QStringLiteral("Maria da"), QRectF(50, 50, 100, row))}
        << QStringLiteral("da conceicao") << 2;
    QTest::newRow("three items")
        << QList<pages::DrawItem>{textItem(QStringLiteral("a"), QRectF(50, 50, 20, row)),
                                  textItem(QStringLiteral("b"), QRectF(100, 50, 20, row)),
                                  textItem(QStringLiteral("c"), QRectF(150, 50, 20, row))}
        << QStringLiteral("a b c") << 3;
    // Items on separate rows are joined with a blank, so the search text without a blank finds
    // nothing.
    QTest::newRow("apart items do not run together")
        << QList<pages::DrawItem>{textItem(QStringLiteral("Maria"), QRectF(50, 50, 100, row)),
                                  textItem(QStringLiteral("Silva"), QRectF(50, 50 + row, 100, row))}
        << QStringLiteral("mariasilva") << 0;
}

void TestViewerParts::matchAcrossItems()
{
    QFETCH(QList<pages::DrawItem>, items);
    QFETCH(QString, searched);
    QFETCH(int, rects);
    const QList<viewer::TextHit> hits = viewer::findOnPage(pageOf(items), searched);
    QCOMPARE(hits.size(), rects > 0 ? 1 : 0);
    if (rects == 0)
        return;
    const viewer::TextHit &hit = hits.first();
    QCOMPARE(hit.rects.size(), rects);
    // Each piece lies on its own item; together they read in order.
    for (const QRectF &rect : hit.rects) {
        const bool onAnItem =
            std::any_of(items.cbegin(), items.cend(), [&](const pages::DrawItem &item) {
                // A hundredth of a unit of slack on each side allows for rounding in the
                // rectangles.
                return item.rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(rect);
            });
        QVERIFY(onAnItem);
    }
    QVERIFY(hit.bounds().contains(hit.rects.first()));
    // The rectangles read in order, so the first one never starts below the last one.
    QVERIFY(hit.rects.first().top() <= hit.rects.last().top());
}

QTEST_MAIN(TestViewerParts)
#include "tst_viewerparts.moc"
