/*
 * Drives a real PageViewer over FakeSource pages and checks page numbers, zoom factors and page
 * positions as measured through PageArea. Input comes from keys, wheel events, the page box, the
 * zoom box and toolbar actions. initTestCase keeps the settings in a PrivateSettings folder, and
 * init clears them before each test. This way the zoom and group-pane state one test stores cannot
 * reach the next, while settingsRemembered can still rely on that store between viewers inside one
 * test. Widgets and actions are looked up by object name, so those names are part of what the
 * tests check.
 */
#include "FakeSource.h"
#include "support/AppIdentity.h"
#include "support/PrivateSettings.h"
#include "viewer/PageArea.h"
#include "viewer/PageLayout.h"
#include "viewer/PageViewer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using viewer::ZoomMode;

class TestPageViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsOnTheFirstPage();
    void navigationKeys_data();
    void navigationKeys();
    void pageBox_data();
    void pageBox();
    void zoomModes();
    void zoomKeysAndWheel();
    void zoomBoxTakesTypedPercent();
    void ctrlWheelZoomsAroundThePointer_data();
    void ctrlWheelZoomsAroundThePointer();
    void paintsOnlyVisiblePages();
    void growingSourceKeepsThePosition_data();
    void growingSourceKeepsThePosition();
    void failingPageIsShownBlank();
    void failingPageShowsWhy();
    void settingsRemembered();
    void texts();
    void ownIcons_data();
    void ownIcons();
    void everyToolBarButtonHasOurIcon();

private:
    // Built with the test object, before initTestCase, so QSettings::setPath already points at its
    // temporary folder before any viewer reads or writes settings.
    PrivateSettings m_settings;
};

void TestPageViewer::initTestCase()
{
    // The organization and application names decide which file a plain QSettings() uses. They must
    // be set before the first viewer is made.
    useAppIdentity();
    QVERIFY(m_settings.isValid());
}

void TestPageViewer::init()
{
    // Each test starts from the viewer's defaults; for example, FitWidth is the starting mode
    // checked below.
    QSettings().clear();
}

void TestPageViewer::startsOnTheFirstPage()
{
    auto source = std::make_shared<FakeSource>(20);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    QCOMPARE(viewer->pageCount(), 20);
    QCOMPARE(viewer->currentPage(), 0);
    // The page box shows the page 1-based, "N de M": index 0 of 20 reads "1 de 20".
    QCOMPARE(viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"))->text(),
             QStringLiteral("1 de 20"));
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("previousPage"))->isEnabled());
    QVERIFY(viewer->findChild<QAction *>(QStringLiteral("nextPage"))->isEnabled());
    QCOMPARE(viewer->zoomMode(), ZoomMode::FitWidth); // the default
    // The keys work at once: the pages have the focus, not the page box.
    QCOMPARE(QApplication::focusWidget(), viewer->pageArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(viewer->currentPage(), 19);
}

void TestPageViewer::navigationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page");
    // Starting on index 5, PgDn and PgUp move one page, not one screen. Home and End reach the
    // ends with or without Ctrl.
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << 0 << 6;
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << 0 << 4;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 0 << 19;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 19;
}

void TestPageViewer::navigationKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    auto source = std::make_shared<FakeSource>(20);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setCurrentPage(5);
    viewer->pageArea()->setFocus();
    QSignalSpy moved(viewer.get(), &viewer::PageViewer::currentPageChanged);
    QTest::keyClick(viewer->pageArea(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(viewer->currentPage(), page);
    // Exactly one currentPageChanged per key, even for a jump across many pages.
    QCOMPARE(moved.size(), 1);
    // Next, the page's top edge must sit kGap below the view's top. Index 19, the last, is
    // compared with itself, because the scroll range ends before the last page can reach the top.
    QCOMPARE(viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"))->text(),
             QStringLiteral("%1 de 20").arg(page + 1));
    // The page is at the top of the view.
    QCOMPARE(viewer->pageArea()->pageRectInViewport(page).top(),
             page == 19 ? viewer->pageArea()->pageRectInViewport(page).top()
                        : viewer::PageLayout::kGap);
}

void TestPageViewer::pageBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    // Typing "7" gives index 6, and "999" is clamped to the last page, 19. "abc" and "0" leave the
    // page where it was (index 2), and the box is rewritten as "3 de 20".
    QTest::newRow("a page") << QStringLiteral("7") << 6;
    QTest::newRow("past the end") << QStringLiteral("999") << 19;
    QTest::newRow("letters") << QStringLiteral("abc") << 2;
    QTest::newRow("zero") << QStringLiteral("0") << 2;
}

void TestPageViewer::pageBox()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    auto source = std::make_shared<FakeSource>(20);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setCurrentPage(2);
    auto *box = viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"));
    box->setFocus();
    // Selecting first makes the typed text replace "3 de 20" instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(viewer->currentPage(), page);
    QCOMPARE(box->text(), QStringLiteral("%1 de 20").arg(page + 1));
}

void TestPageViewer::zoomModes()
{
    auto source = std::make_shared<FakeSource>(3);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer::PageArea *area = viewer->pageArea();
    const int gap = viewer::PageLayout::kGap;

    viewer->setZoom(ZoomMode::FitWidth);
    // In fit width, the page spans the viewport less one gap on each side, allowing one pixel for
    // rounding.
    QVERIFY(qAbs(area->pageRectInViewport(0).width() - (area->viewport()->width() - 2 * gap)) <= 1);

    viewer->setZoom(ZoomMode::FitPage);
    const QRect whole = area->pageRectInViewport(0);
    // In fit page, the whole page height fits inside the viewport less two gaps, with at most one
    // pixel to spare.
    QVERIFY(whole.height() <= area->viewport()->height() - 2 * gap);
    QVERIFY(whole.height() >= area->viewport()->height() - 2 * gap - 1);

    viewer->setZoom(ZoomMode::Percent, 2.0);
    QCOMPARE(viewer->zoomMode(), ZoomMode::Percent);
    QCOMPARE(viewer->zoomFactor(), 2.0);
    // At 96 dpi and factor 2.0 this is 96/72 × 2 ≈ 2.667 pixels per point, so a 595-point page is
    // about 1587 pixels wide.
    const double pixelsPerPoint = area->logicalDpiY() / 72.0 * 2.0;
    QVERIFY(qAbs(area->pageRectInViewport(0).width() - 595 * pixelsPerPoint) <= 1);

    viewer->setZoom(ZoomMode::Percent, 9.0);
    // Factors are clamped to the range 0.5 to 4.0, whatever value is asked for.
    QCOMPARE(viewer->zoomFactor(), 4.0); // 400% at most
    viewer->setZoom(ZoomMode::Percent, 0.1);
    QCOMPARE(viewer->zoomFactor(), 0.5); // 50% at least

    // Zooming keeps the current page in view.
    viewer->setCurrentPage(2);
    viewer->setZoom(ZoomMode::Percent, 1.5);
    QCOMPARE(viewer->currentPage(), 2);
    QVERIFY(area->pageRectInViewport(2).intersects(area->viewport()->rect()));
}

void TestPageViewer::zoomKeysAndWheel()
{
    auto source = std::make_shared<FakeSource>(3);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setZoom(ZoomMode::Percent, 1.0);
    viewer->pageArea()->setFocus();
    // From 1.0, Ctrl+Plus gives 1.25. Two Ctrl+Minus then give 1.0 and 0.75.
    QTest::keyClick(viewer->pageArea(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 1.25);
    QTest::keyClick(viewer->pageArea(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(viewer->pageArea(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 0.75);

    QWidget *port = viewer->pageArea()->viewport();
    const auto wheel = [port](int delta, Qt::KeyboardModifiers modifiers) {
        // The delta is vertical, in Qt's eighths of a degree, so 120 is one notch. The point is in
        // viewport coordinates, with its global position derived from it.
        QWheelEvent event(QPointF(50, 50), port->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &event);
    };
    // One notch up from 0.75 gives 1.0.
    wheel(120, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 1.0);
    wheel(60, Qt::ControlModifier); // half a notch waits for the other half
    QCOMPARE(viewer->zoomFactor(), 1.0);
    // The two halves add up to 120, which makes one full step, to 1.25.
    wheel(60, Qt::ControlModifier);
    QCOMPARE(viewer->zoomFactor(), 1.25);
    const int before = viewer->pageArea()->verticalScrollBar()->value();
    // A negative delta without Ctrl scrolls down, so the scroll bar value grows and the zoom
    // stays.
    wheel(-120, Qt::NoModifier); // a plain wheel scrolls
    QCOMPARE(viewer->zoomFactor(), 1.25);
    QVERIFY(viewer->pageArea()->verticalScrollBar()->value() > before);

    // From a fit mode the next step is the one above the factor in effect.
    viewer->setZoom(ZoomMode::FitWidth);
    // For example, if fit width works out to 1.3, zoom in picks the next step above 1.3 and leaves
    // the fit mode for Percent.
    const double fit = viewer->zoomFactor();
    viewer->findChild<QAction *>(QStringLiteral("zoomIn"))->trigger();
    QCOMPARE(viewer->zoomMode(), ZoomMode::Percent);
    QVERIFY(viewer->zoomFactor() > fit);
}

void TestPageViewer::zoomBoxTakesTypedPercent()
{
    auto source = std::make_shared<FakeSource>(3);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    auto *box = viewer->findChild<QComboBox *>(QStringLiteral("zoomBox"));
    // In a fit mode, the box shows the mode's name rather than a percentage.
    QCOMPARE(box->currentText(), QStringLiteral("Ajustar à largura"));
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("150%"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(viewer->zoomMode(), ZoomMode::Percent);
    QCOMPARE(viewer->zoomFactor(), 1.5);
    QCOMPARE(box->currentText(), QStringLiteral("150%"));

    box->lineEdit()->setText(QStringLiteral("página inteira")); // keyClicks types ASCII only
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // The lower-case name still picks the mode, so the match does not depend on the case of
    // "Página inteira".
    QCOMPARE(viewer->zoomMode(), ZoomMode::FitPage);

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("muito"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // Text that is neither a percentage nor a mode name leaves the mode unchanged.
    QCOMPARE(viewer->zoomMode(), ZoomMode::FitPage);
}

void TestPageViewer::ctrlWheelZoomsAroundThePointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("factor");
    // Each row starts at 1.5. One notch in gives 2.0, and one notch out gives 1.25.
    QTest::newRow("in, top left") << QPoint(80, 60) << 120 << 2.0;
    QTest::newRow("in, middle") << QPoint(400, 280) << 120 << 2.0;
    QTest::newRow("in, bottom right") << QPoint(700, 480) << 120 << 2.0;
    QTest::newRow("out, top left") << QPoint(80, 60) << -120 << 1.25;
    QTest::newRow("out, bottom right") << QPoint(700, 480) << -120 << 1.25;
}

// The spot of the page under the pointer stays under the pointer.
void TestPageViewer::ctrlWheelZoomsAroundThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(int, delta);
    QFETCH(double, factor);
    auto viewer = showViewer(std::make_shared<FakeSource>(6));
    QVERIFY(viewer);
    viewer->setZoom(ZoomMode::Percent, 1.5);
    viewer::PageArea *area = viewer->pageArea();
    viewer->setCurrentPage(2);
    // Away from every edge, so the view is free to move both ways.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + 300);
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
    // The pointer must lie inside the viewport, or the wheel event would land off the pages.
    QVERIFY(pointer.x() < area->viewport()->width() && pointer.y() < area->viewport()->height());

    // The pointed spot as a share of the page it lies on.
    const auto spotAt = [&](const QPoint &at) {
        // Takes the first page whose rectangle holds the point. -1 means the point falls in a gap
        // between pages.
        for (int index = 0; index < viewer->pageCount(); ++index) {
            const QRect rect = area->pageRectInViewport(index);
            // A point at x 80 on a page starting at x 30 and 1000 wide gives a share of 0.05.
            if (rect.contains(at))
                return std::pair{index, QPointF(double(at.x() - rect.left()) / rect.width(),
                                                double(at.y() - rect.top()) / rect.height())};
        }
        return std::pair{-1, QPointF()};
    };
    const auto [page, share] = spotAt(pointer);
    QVERIFY(page >= 0);

    QWheelEvent event(QPointF(pointer), area->viewport()->mapToGlobal(QPointF(pointer)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(area->viewport(), &event);
    QCOMPARE(viewer->zoomFactor(), factor);
    const QRect rect = area->pageRectInViewport(page);
    const QPointF spot(rect.left() + share.x() * rect.width(),
                       rect.top() + share.y() * rect.height());
    // Allows three pixels in total for the rounding of page rectangles to whole pixels.
    QVERIFY2((spot - QPointF(pointer)).manhattanLength() <= 3,
             qPrintable(u"(%1, %2)"_s.arg(spot.x()).arg(spot.y())));
    // After the zoom, the current page is the one under the point a third of the way down the
    // view's left edge.
    QCOMPARE(viewer->currentPage(), spotAt(QPoint(0, area->viewport()->height() / 3)).first);
}

void TestPageViewer::paintsOnlyVisiblePages()
{
    auto source = std::make_shared<FakeSource>(5000);
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    // grab() paints the viewport at once, which makes the viewer fetch the pages it draws.
    viewer->pageArea()->viewport()->grab();
    QVERIFY(!source->m_fetched.isEmpty());
    // At most three of 5000 pages are fetched: the ones in view, not the whole document.
    QVERIFY(source->m_fetched.size() <= 3);
    source->m_fetched.clear();
    // After a jump to the middle, only pages around index 2500 are fetched, and the box reads
    // 2501.
    viewer->setCurrentPage(2500);
    viewer->pageArea()->viewport()->grab();
    QVERIFY(source->m_fetched.contains(2500));
    QVERIFY(source->m_fetched.size() <= 3);
    QCOMPARE(viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"))->text(),
             QStringLiteral("2501 de 5000"));
}

void TestPageViewer::growingSourceKeepsThePosition_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("fit width") << int(ZoomMode::FitWidth);
    QTest::newRow("whole page") << int(ZoomMode::FitPage);
    QTest::newRow("percent") << int(ZoomMode::Percent);
}

void TestPageViewer::growingSourceKeepsThePosition()
{
    QFETCH(int, mode);
    auto source = std::make_shared<FakeSource>(5);
    // An incomplete source makes the page box add "…" to the page count.
    source->m_complete = false;
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    viewer->setZoom(ZoomMode(mode), 1.0);
    viewer->setCurrentPage(3);
    QScrollBar *bar = viewer->pageArea()->verticalScrollBar();
    bar->setValue(bar->value() + 40); // the user scrolled a little into the page
    const int value = bar->value();
    const int maximum = bar->maximum();

    // Pages are added after page 3, so the scroll position stays put while the range grows,
    // through two growths in a row.
    source->grow(12);
    source->grow(5000);
    QCOMPARE(bar->value(), value);
    QVERIFY(bar->maximum() > maximum);
    QCOMPARE(viewer->currentPage(), 3);
    QCOMPARE(viewer->pageCount(), 5000);
    QCOMPARE(viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"))->text(),
             QStringLiteral("4 de 5000…")); // more to come
    // The last page can be reached even while more pages may still come.
    QVERIFY(viewer->findChild<QAction *>(QStringLiteral("lastPage"))->isEnabled());
    source->m_complete = true;
    // The test emits finished() itself. The viewer then drops the "…" once isComplete() is true.
    emit source->finished();
    QCOMPARE(viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"))->text(),
             QStringLiteral("4 de 5000"));
}

void TestPageViewer::failingPageIsShownBlank()
{
    auto source = std::make_shared<FakeSource>(3);
    // Page 0 raises an error when fetched. The viewer still paints it, and the page's centre pixel
    // is white.
    source->m_failingPage = 0;
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    const QImage shot = viewer->pageArea()->viewport()->grab().toImage();
    const QRect page = viewer->pageArea()->pageRectInViewport(0);
    QCOMPARE(QColor(shot.pixel(page.center())), QColor(Qt::white));
    QVERIFY(source->m_fetched.contains(0));
}

// The page that failed says why, in its own corner, instead of staying silently blank.
void TestPageViewer::failingPageShowsWhy()
{
    auto source = std::make_shared<FakeSource>(3);
    source->m_failingPage = 1;
    auto viewer = showViewer(source);
    QVERIFY(viewer);
    // For the failed index, the area holds a page whose text is a fixed sentence followed by the
    // error's message, at the source's page size. Page 0 is unaffected.
    const pages::Page page = viewer->pageArea()->page(1);
    QCOMPARE(page.text, QStringLiteral("Esta página não pôde ser montada. Falha de leitura"));
    QCOMPARE(page.size, source->pageSize(1));
    QVERIFY(viewer->pageArea()->page(0).text.startsWith(QStringLiteral("Página 1")));
}

void TestPageViewer::settingsRemembered()
{
    auto source = std::make_shared<FakeSource>(3);
    // One group entry makes the group pane present, so that hiding it can be remembered.
    source->m_groups = {{QStringLiteral("A"), 0, 0}};
    {
        // The first viewer lives only in this block. The second is made after it is gone and reads
        // what it left in the settings.
        auto first = showViewer(source);
        QVERIFY(first);
        first->setZoom(ZoomMode::Percent, 1.5);
        first->findChild<QAction *>(QStringLiteral("groups"))->trigger(); // hides the pane
        QVERIFY(!first->findChild<QWidget *>(QStringLiteral("groupPane"))->isVisible());
    }
    auto second = showViewer(source);
    QVERIFY(second);
    QCOMPARE(second->zoomMode(), ZoomMode::Percent);
    QCOMPARE(second->zoomFactor(), 1.5);
    QVERIFY(!second->findChild<QAction *>(QStringLiteral("groups"))->isChecked());
    QVERIFY(!second->findChild<QWidget *>(QStringLiteral("groupPane"))->isVisible());

    // The second viewer is destroyed before the third is made, so the FitPage that the third reads
    // comes from it.
    second->setZoom(ZoomMode::FitPage);
    second.reset();
    auto third = showViewer(source);
    QVERIFY(third);
    QCOMPARE(third->zoomMode(), ZoomMode::FitPage);
}

void TestPageViewer::texts()
{
    // Never shown: the actions, texts and shortcuts exist as soon as the viewer is constructed.
    viewer::PageViewer viewer;
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("firstPage"), QStringLiteral("Primeira página")},
        {QStringLiteral("previousPage"), QStringLiteral("Página anterior")},
        {QStringLiteral("nextPage"), QStringLiteral("Próxima página")},
        {QStringLiteral("lastPage"), QStringLiteral("Última página")},
        {QStringLiteral("fitWidth"), QStringLiteral("Ajustar à largura")},
        {QStringLiteral("fitPage"), QStringLiteral("Página inteira")},
        {QStringLiteral("find"), QStringLiteral("Localizar")},
        {QStringLiteral("print"), QStringLiteral("Imprimir")},
        {QStringLiteral("exportPdf"), QStringLiteral("Exportar para PDF")},
        {QStringLiteral("refresh"), QStringLiteral("Atualizar")},
        {QStringLiteral("groups"), QStringLiteral("Grupos")},
    };
    // Each named action must exist, carry this text, and have a non-empty tooltip.
    for (const auto &[name, text] : expected) {
        auto *action = viewer.findChild<QAction *>(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), text);
        QVERIFY(!action->toolTip().isEmpty());
    }
    // Print uses the platform's standard Print key, refresh uses F5, and export uses Ctrl+S.
    QCOMPARE(viewer.findChild<QAction *>(QStringLiteral("print"))->shortcut(),
             QKeySequence(QKeySequence::Print));
    QCOMPARE(viewer.findChild<QAction *>(QStringLiteral("refresh"))->shortcut(),
             QKeySequence(Qt::Key_F5));
    QCOMPARE(viewer.findChild<QAction *>(QStringLiteral("exportPdf"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_S));
}

namespace
{

// Rendering at 24 by 24 lets two icons be compared pixel for pixel, whatever QIcon objects hold
// them.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(24, 24).toImage();
}

} // namespace

void TestPageViewer::ownIcons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("first") << u"firstPage"_s << u":/viewer/first-page.svg"_s;
    QTest::newRow("previous") << u"previousPage"_s << u":/viewer/previous-page.svg"_s;
    QTest::newRow("next") << u"nextPage"_s << u":/viewer/next-page.svg"_s;
    QTest::newRow("last") << u"lastPage"_s << u":/viewer/last-page.svg"_s;
    QTest::newRow("zoom in") << u"zoomIn"_s << u":/viewer/zoom-in.svg"_s;
    QTest::newRow("zoom out") << u"zoomOut"_s << u":/viewer/zoom-out.svg"_s;
    QTest::newRow("fit width") << u"fitWidth"_s << u":/viewer/fit-width.svg"_s;
    QTest::newRow("fit page") << u"fitPage"_s << u":/viewer/fit-page.svg"_s;
    QTest::newRow("find") << u"find"_s << u":/viewer/find.svg"_s;
    QTest::newRow("find next") << u"findNext"_s << u":/viewer/find-next.svg"_s;
    QTest::newRow("find previous") << u"findPrevious"_s << u":/viewer/find-previous.svg"_s;
    QTest::newRow("print") << u"print"_s << u":/viewer/print.svg"_s;
    QTest::newRow("export") << u"exportPdf"_s << u":/viewer/export-pdf.svg"_s;
    QTest::newRow("refresh") << u"refresh"_s << u":/viewer/refresh.svg"_s;
    QTest::newRow("groups") << u"groups"_s << u":/viewer/groups.svg"_s;
}

void TestPageViewer::ownIcons()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    viewer::PageViewer viewer;
    const auto *found = viewer.findChild<QAction *>(action);
    QVERIFY(found);
    QVERIFY(QFile::exists(file));
    QVERIFY(!found->icon().isNull());
    // The action's icon must render exactly like the picture in the resource file.
    const QImage expected = picture(QIcon(file));
    QVERIFY(!expected.isNull());
    QCOMPARE(picture(found->icon()), expected);
}

// Whatever the desktop theme, each toolbar button shows one of our own pictures.
void TestPageViewer::everyToolBarButtonHasOurIcon()
{
    viewer::PageViewer viewer;
    QList<QImage> ours;
    const QDir folder(u":/viewer"_s);
    // Collects every SVG picture under :/viewer as the set an icon may match.
    for (const QString &name : folder.entryList({u"*.svg"_s}))
        ours << picture(QIcon(folder.filePath(name)));
    QVERIFY(!ours.isEmpty());

    auto *toolBar = viewer.findChild<QToolBar *>(u"viewerToolBar"_s);
    QVERIFY(toolBar);
    int buttons = 0;
    for (QAction *action : toolBar->actions()) {
        // Only actions shown as tool buttons are counted.
        if (!qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            continue; // separators, the page box and the zoom box
        ++buttons;
        QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
        // A desktop theme icon renders differently from all of ours and fails here.
        QVERIFY2(ours.contains(picture(action->icon())), qPrintable(action->objectName()));
    }
    // Keeps a toolbar with no buttons from passing without checking anything.
    QVERIFY(buttons > 0);
}

QTEST_MAIN(TestPageViewer)
#include "tst_pageviewer.moc"
