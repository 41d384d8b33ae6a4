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
};

void TestViewerParts::layoutStacksPagesWithGaps()
{
    viewer::PageLayout layout;
    layout.append(QSizeF(100, 200));
    layout.append(QSizeF(100, 300));
    const int gap = viewer::PageLayout::kGap;
    QCOMPARE(layout.pageRect(0), QRect(gap, gap, 100, 200));
    QCOMPARE(layout.pageRect(1), QRect(gap, gap + 200 + gap, 100, 300));
    QCOMPARE(layout.contentHeight(), gap + 200 + gap + 300 + gap);
    QCOMPARE(layout.contentWidth(), 100 + 2 * gap);
    QCOMPARE(layout.largestPointSize(), QSizeF(100, 300));
}

void TestViewerParts::layoutFindsThePageAtAHeight_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("page");
    const int gap = viewer::PageLayout::kGap;
    QTest::newRow("above everything") << -50 << 0;
    QTest::newRow("top gap") << 0 << 0;
    QTest::newRow("first page") << gap + 10 << 0;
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
    layout.setScale(2.0);
    const int gap = viewer::PageLayout::kGap;
    QCOMPARE(layout.pageRect(0).size(), QSize(200, 200));
    QCOMPARE(layout.pageRect(1), QRect(gap + 50, gap + 200 + gap, 100, 200));
    QCOMPARE(layout.pageAt(layout.pageRect(1).top() + 5), 1);
    layout.append(QSizeF(0, 0)); // no usable size still takes room
    QVERIFY(layout.pageRect(2).height() > 0);
}

void TestViewerParts::zoomSteps_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("next");
    QTest::addColumn<double>("previous");
    QTest::newRow("100%") << 1.0 << 1.25 << 0.75;
    QTest::newRow("between steps (fit width)") << 1.1 << 1.25 << 1.0;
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
    QTest::newRow("as shown") << QStringLiteral("12 de 20") << 12;
    QTest::newRow("blanks") << QStringLiteral("  3 ") << 3;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << QStringLiteral("-4") << 0;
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
    page.items.push_back(line);

    const QList<QRectF> hits = viewer::findOnPage(page, QStringLiteral("TOTAL"));
    QCOMPARE(hits.size(), 2);
    const pages::TextMetrics metrics(item.font);
    const double charWidth = metrics.advance(QStringLiteral("t")) * stretch; // monospaced
    QVERIFY(qAbs(hits.at(0).width() - 5 * charWidth) < 0.01);
    QVERIFY(qAbs(hits.at(1).left() - hits.at(0).left() - 9 * charWidth) < 0.01);
    const double width = 14 * charWidth;
    double left = item.rect.left();
    if (alignment & Qt::AlignRight)
        left = item.rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - width / 2;
    QVERIFY(qAbs(hits.at(0).left() - left) < 0.01);
    QVERIFY(item.rect.adjusted(0, -1, 0, 1).contains(hits.at(1)));
}

namespace
{

// Page texts by index; every page holds each word once per occurrence in its text.
viewer::TextFinder finderOver(const QStringList &texts)
{
    return viewer::TextFinder(
        {[texts] { return int(texts.size()); }, [texts](int page) { return texts.at(page); },
         [texts](int page) {
             QList<QRectF> hits;
             const int count = int(texts.at(page).count(QStringLiteral("ab")));
             for (int i = 0; i < count; ++i)
                 hits.append(QRectF(i, 0, 1, 1));
             return hits;
         }});
}

using Hit = std::pair<int, int>;
Hit pair(const std::optional<viewer::TextFinder::Hit> &hit)
{
    return hit ? Hit{hit->page, hit->index} : Hit{-1, -1};
}

} // namespace

void TestViewerParts::finderWalksTheHits()
{
    viewer::TextFinder finder = finderOver(
        {QStringLiteral("x"), QStringLiteral("ab ab"), QStringLiteral("x"), QStringLiteral("ab")});
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(3, 0)); // starts where the user is
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(1, 0)); // wraps at the end
    QCOMPARE(pair(finder.next(QStringLiteral("ab"), 2)), Hit(1, 1));
    QCOMPARE(pair(finder.previous(QStringLiteral("ab"), 2)), Hit(1, 0));
    QCOMPARE(pair(finder.previous(QStringLiteral("ab"), 2)), Hit(3, 0)); // wraps at the start
    QCOMPARE(pair(finder.next(QStringLiteral("AB"), 0)), Hit(1, 0));     // new text, case ignored
}

void TestViewerParts::finderReportsNothing()
{
    viewer::TextFinder finder = finderOver({QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(!finder.next(QStringLiteral("ab"), 0));
    QVERIFY(!finder.previous(QStringLiteral("ab"), 1));
    QVERIFY(!finder.next(QString(), 0));
    viewer::TextFinder none = finderOver({});
    QVERIFY(!none.next(QStringLiteral("ab"), 0));
}

void TestViewerParts::finderCountsTextAcrossItems()
{
    // "a b" matches the page text but no item holds it: the page is a hit without a place.
    viewer::TextFinder finder(
        {[] { return 2; }, [](int page) { return page == 1 ? QStringLiteral("a b") : QString(); },
         [](int) { return QList<QRectF>(); }});
    QCOMPARE(pair(finder.next(QStringLiteral("a b"), 0)), Hit(1, -1));
    QCOMPARE(pair(finder.next(QStringLiteral("a b"), 0)), Hit(1, -1));
}

QTEST_MAIN(TestViewerParts)
#include "tst_viewerparts.moc"
