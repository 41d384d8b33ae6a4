/*
 * Drives a PageViewer over a FakeSource whose pages carry extra text lines and group entries, and
 * checks find, hit highlighting and the group pane. Each test builds a source and shows it at 100%
 * zoom through atActualSize. It then calls the viewer's find and page methods, or sends keys and
 * clicks, and reads back the current page, the hits PageArea holds for each page and pixels
 * grabbed from its viewport. Settings are cleared before every test. The last tests grow an
 * incomplete source and emit finished, to check that the pane, the page box and find follow pages
 * that arrive later.
 */
#include "FakeSource.h"
#include "support/AppIdentity.h"
#include "support/PrivateSettings.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// Used by showViewer as the setup step. A fixed percentage rather than a fit mode keeps page sizes
// independent of the window, which the pixel sampling below relies on.
void atActualSize(viewer::PageViewer &viewer)
{
    viewer.setZoom(viewer::ZoomMode::Percent, 1.0);
}
} // namespace

class TestViewerFind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void findMovesToEachHit();
    void currentHitIsHighlighted();
    void notFound();
    void findBarFromTheKeyboard();
    void findIgnoresAccentsAndCase_data();
    void findIgnoresAccentsAndCase();
    void matchAcrossLinesIsHighlighted();
    void groupPaneHiddenWithoutGroups();
    void groupPaneListsByLevel();
    void groupClickJumps_data();
    void groupClickJumps();
    void groupsArrivingLater();
    void progressiveSourceFollowed();

private:
    static std::shared_ptr<FakeSource> withNeedles();

    // initTestCase fails the whole run unless these private settings report themselves valid.
    PrivateSettings m_settings;
};

// "agulha" once on page 4 and twice on page 8 (from 1).
std::shared_ptr<FakeSource> TestViewerFind::withNeedles()
{
    // Twenty pages. m_extra is keyed from 0, so index 3 is page 4 and index 7 is page 8, as the
    // comment above counts them.
    auto source = std::make_shared<FakeSource>(20);
    source->m_extra[3] = {QStringLiteral("uma agulha no palheiro")};
    // The capitalised "Agulha" must still count, which is why page index 7 is expected to hold 2
    // hits.
    source->m_extra[7] = {QStringLiteral("Agulha aqui"), QStringLiteral("e outra agulha")};
    return source;
}

void TestViewerFind::initTestCase()
{
    useAppIdentity();
    QVERIFY(m_settings.isValid());
}

void TestViewerFind::init()
{
    // A default QSettings clears whatever the previous test stored, so every test starts from the
    // same settings.
    QSettings().clear();
}

void TestViewerFind::findMovesToEachHit()
{
    auto viewer = showViewer(withNeedles(), atActualSize);
    QVERIFY(viewer);
    const QString needle = QStringLiteral("agulha");
    // Each pair is the expected current page (from 0) and its hit count after one more findNext.
    // The sequence is page 3, then the two hits on page 7 one after another, then wrapping past
    // the end back to page 3.
    const QList<std::pair<int, int>> forwards{{3, 1}, {7, 2}, {7, 2}, {3, 1}};
    for (const auto &[page, hits] : forwards) {
        QVERIFY(viewer->findNext(needle));
        QCOMPARE(viewer->currentPage(), page);
        QCOMPARE(viewer->pageArea()->hitsOn(page).size(), hits);
        // The page holding the hit must overlap the viewport, so a find also scrolls it into view.
        QVERIFY(viewer->pageArea()->pageRectInViewport(page).intersects(
            viewer->pageArea()->viewport()->rect()));
    }
    QVERIFY(viewer->findPrevious(needle));
    QCOMPARE(viewer->currentPage(), 7); // round the start to the last hit
    // The next step back reaches the first hit on page 7, and only the third step back returns to
    // page 3.
    QVERIFY(viewer->findPrevious(needle));
    QCOMPARE(viewer->currentPage(), 7);
    QVERIFY(viewer->findPrevious(needle));
    QCOMPARE(viewer->currentPage(), 3);

    // Moving away and searching again starts from where the user is.
    viewer->setCurrentPage(10);
    // From page 10, past every hit, the search wraps to page 3 instead of resuming after the last
    // hit found.
    QVERIFY(viewer->findNext(needle));
    QCOMPARE(viewer->currentPage(), 3);
    viewer->setCurrentPage(5);
    // From page 5, which lies between the hits, the next one forward is on page 7.
    QVERIFY(viewer->findNext(needle));
    QCOMPARE(viewer->currentPage(), 7);
}

void TestViewerFind::currentHitIsHighlighted()
{
    auto viewer = showViewer(withNeedles(), atActualSize);
    QVERIFY(viewer);
    QVERIFY(viewer->findNext(QStringLiteral("agulha")));
    QVERIFY(viewer->findNext(QStringLiteral("agulha"))); // the first of page 8
    viewer::PageArea *area = viewer->pageArea();
    // Grabbing the painted viewport lets the highlight be checked in actual pixels, not just in
    // the hit list.
    const QImage shot = area->viewport()->grab().toImage();
    const QRect page = area->pageRectInViewport(7);
    // Hit bounds are in page points. The lambda maps them to viewport pixels by the page's pixel
    // width over 595, offset by the page's top-left. For example, at 1190 pixels wide the scale is
    // 2, and a point at (100, 50) lands 200 and 100 pixels inside the page.
    const double scale = page.width() / 595.0;
    const auto onScreen = [&](const QRectF &points) {
        return QRectF(page.left() + points.left() * scale, page.top() + points.top() * scale,
                      points.width() * scale, points.height() * scale)
            .toRect();
    };
    QList<QRectF> hits;
    for (const viewer::TextHit &hit : area->hitsOn(7))
        hits.append(hit.bounds());
    QCOMPARE(hits.size(), 2);
    // Sample the highlight just inside each hit's top edge, above the letters.
    const QColor current(shot.pixel(onScreen(hits.at(0)).topLeft() + QPoint(3, 2)));
    const QColor other(shot.pixel(onScreen(hits.at(1)).topLeft() + QPoint(3, 2)));
    // The current hit must be strongly red with little blue. The other hit may have more blue. On
    // failure the sampled colour's name is printed.
    QVERIFY2(current.blue() < 120 && current.red() > 200, qPrintable(current.name()));
    QVERIFY2(other.blue() < 200 && other.red() > 200, qPrintable(other.name()));
    QVERIFY(current.green() < other.green()); // the current hit is the stronger colour
    // Nothing is highlighted away from the hits.
    const QPoint blank(onScreen(hits.at(1)).right() + 30, onScreen(hits.at(1)).bottom() + 30);
    QVERIFY(shot.rect().contains(blank));
    QCOMPARE(QColor(shot.pixel(blank)), QColor(Qt::white));
}

void TestViewerFind::notFound()
{
    auto viewer = showViewer(withNeedles(), atActualSize);
    QVERIFY(viewer);
    viewer->setCurrentPage(2);
    // Triggering the find action before searching means the not-found text has a status label to
    // appear in.
    viewer->findChild<QAction *>(QStringLiteral("find"))->trigger();
    QVERIFY(!viewer->findNext(QStringLiteral("inexistente")));
    // A failed search leaves the current page where it was and adds no hits to it.
    QCOMPARE(viewer->currentPage(), 2);
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("findStatus"))->text(),
             QStringLiteral("Texto não encontrado."));
    QVERIFY(viewer->pageArea()->hitsOn(2).isEmpty());
    QVERIFY(viewer->findNext(QStringLiteral("agulha")));
    // A later successful search clears the not-found message.
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("findStatus"))->text(), QString());
}

void TestViewerFind::findBarFromTheKeyboard()
{
    auto viewer = showViewer(withNeedles(), atActualSize);
    QVERIFY(viewer);
    auto *bar = viewer->findChild<QWidget *>(QStringLiteral("findBar"));
    auto *text = viewer->findChild<QLineEdit *>(QStringLiteral("findText"));
    // The find bar starts hidden. Ctrl+F on the page area shows it and moves focus to its text
    // box.
    QVERIFY(!bar->isVisible());
    viewer->pageArea()->setFocus();
    QTest::keyClick(viewer->pageArea(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QVERIFY(text->hasFocus());
    // Typed in capitals, the text still matches the lower-case needles.
    QTest::keyClicks(text, QStringLiteral("AGULHA"));
    // Return finds forward to page 3. F3 finds the next hit, the first on page 7. Shift+Return
    // then goes back to page 3.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(viewer->currentPage(), 3);
    QTest::keyClick(text, Qt::Key_F3);
    QCOMPARE(viewer->currentPage(), 7);
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(viewer->currentPage(), 3);
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(viewer->pageArea()->hitsOn(3).isEmpty()); // closing the bar clears the highlight
}

void TestViewerFind::findIgnoresAccentsAndCase_data()
{
    QTest::addColumn<QString>("searched");
    QTest::addColumn<int>("page"); // from 0; -1 when nowhere
    QTest::addColumn<int>("hits");
    QTest::newRow("joao finds João") << QStringLiteral("joao") << 2 << 1;
    QTest::newRow("capitals and accents") << QStringLiteral("JOÃO DA SILVA") << 2 << 1;
    // Both lines on page 5 contain the word, one in capitals with accents, so two hits are
    // expected.
    QTest::newRow("acao finds Ação and AÇÃO") << QStringLiteral("acao") << 5 << 2;
    // The search carries an accent the page text lacks ("ORDINARIA") and still matches, so accents
    // are ignored on the searched side too.
    QTest::newRow("an accent typed where there is none") << QStringLiteral("ordinária") << 5 << 1;
    QTest::newRow("cedilla") << QStringLiteral("cobranca") << 5 << 1;
    QTest::newRow("coracao finds Coração") << QStringLiteral("coracao") << 9 << 1;
    // A miss: findNext must return false, the viewer stays on page 0, and that page has no hits.
    QTest::newRow("another name") << QStringLiteral("joana") << -1 << 0;
}

void TestViewerFind::findIgnoresAccentsAndCase()
{
    QFETCH(QString, searched);
    QFETCH(int, page);
    QFETCH(int, hits);
    auto source = std::make_shared<FakeSource>(12);
    source->m_extra[2] = {QStringLiteral("Cliente: João da Silva")};
    source->m_extra[5] = {QStringLiteral("AÇÃO ORDINARIA"), QStringLiteral("Ação de cobrança")};
    source->m_extra[9] = {QStringLiteral("Coração de Jesus")};
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    viewer->findChild<QAction *>(QStringLiteral("find"))->trigger();
    // findNext succeeds exactly when the row gives a page. std::max turns the -1 of a miss into
    // page 0, where the viewer starts and stays.
    QCOMPARE(viewer->findNext(searched), page >= 0);
    QCOMPARE(viewer->currentPage(), std::max(page, 0));
    QCOMPARE(viewer->pageArea()->hitsOn(std::max(page, 0)).size(), hits);
    // The status label is empty after a hit and holds the not-found text after a miss.
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("findStatus"))->text().isEmpty(),
             page >= 0);
}

// A name broken over two lines is found as one occurrence, and both parts are marked as
// the current hit from the first search on.
void TestViewerFind::matchAcrossLinesIsHighlighted()
{
    auto source = std::make_shared<FakeSource>(4);
    // The searched name is split after "da", so the single hit must carry two rectangles, one per
    // line.
    source->m_extra[1] = {QStringLiteral("Cliente: João da"),
                          QStringLiteral("Silva e Filhos Ltda.")};
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    QVERIFY(viewer->findNext(QStringLiteral("joao da silva")));
    QCOMPARE(viewer->currentPage(), 1);
    viewer::PageArea *area = viewer->pageArea();
    const QList<viewer::TextHit> hits = area->hitsOn(1);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().rects.size(), 2);

    const QImage shot = area->viewport()->grab().toImage();
    const QRect page = area->pageRectInViewport(1);
    const double scale = page.width() / 595.0;
    for (const QRectF &points : hits.first().rects) {
        // The point sampled is 3 pixels right of and 2 down from each rectangle's top-left, scaled
        // as in currentHitIsHighlighted. Both parts must show the current-hit colour.
        const QPoint inside =
            QPointF(page.left() + points.left() * scale + 3, page.top() + points.top() * scale + 2)
                .toPoint();
        QVERIFY(shot.rect().contains(inside));
        const QColor colour(shot.pixel(inside));
        QVERIFY2(colour.blue() < 120 && colour.red() > 200, qPrintable(colour.name()));
    }
    // "Filhos", after the occurrence, is not marked: black and white only, no yellow.
    const QRectF second = hits.first().rects.last();
    const QPoint after =
        QPointF(page.left() + (second.right() + 30) * scale, page.top() + second.top() * scale + 2)
            .toPoint();
    const QColor unmarked(shot.pixel(after));
    // Red and blue within 30 of each other means a grey shade. A yellow highlight would have high
    // red and low blue.
    QVERIFY2(qAbs(unmarked.red() - unmarked.blue()) < 30, qPrintable(unmarked.name()));
}

void TestViewerFind::groupPaneHiddenWithoutGroups()
{
    auto viewer = showViewer(std::make_shared<FakeSource>(5), atActualSize);
    QVERIFY(viewer);
    // With no groups in the source, the pane is hidden and its toggle action disabled.
    QVERIFY(!viewer->findChild<QTreeWidget *>(QStringLiteral("groupPane"))->isVisible());
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("groups"))->isEnabled());
}

void TestViewerFind::groupPaneListsByLevel()
{
    auto source = std::make_shared<FakeSource>(12);
    // Each entry is a title, a level and a page from 0. The checks below expect Porto Alegre and
    // Curitiba under Região Sul, and Centro under Manaus under Região Norte.
    source->m_groups = {
        {QStringLiteral("Região Sul"), 0, 0}, {QStringLiteral("Porto Alegre"), 1, 0},
        {QStringLiteral("Curitiba"), 1, 3},   {QStringLiteral("Região Norte"), 0, 6},
        {QStringLiteral("Manaus"), 1, 6},     {QStringLiteral("Centro"), 2, 8}};
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    auto *pane = viewer->findChild<QTreeWidget *>(QStringLiteral("groupPane"));
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->topLevelItemCount(), 2);
    QCOMPARE(pane->topLevelItem(0)->text(0), QStringLiteral("Região Sul"));
    QCOMPARE(pane->topLevelItem(0)->childCount(), 2);
    QCOMPARE(pane->topLevelItem(0)->child(1)->text(0), QStringLiteral("Curitiba"));
    QCOMPARE(pane->topLevelItem(1)->child(0)->child(0)->text(0), QStringLiteral("Centro"));

    auto *toggle = viewer->findChild<QAction *>(QStringLiteral("groups"));
    // With groups present the toggle starts enabled and checked, and each trigger flips the pane's
    // visibility.
    QVERIFY(toggle->isEnabled() && toggle->isChecked());
    toggle->trigger();
    QVERIFY(!pane->isVisible());
    toggle->trigger();
    QVERIFY(pane->isVisible());

    // A source without groups hides the pane again.
    viewer->setSource(std::make_shared<FakeSource>(3));
    QVERIFY(!pane->isVisible());
}

void TestViewerFind::groupClickJumps_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

void TestViewerFind::groupClickJumps()
{
    // Runs once with a mouse click and once with Return on the current item, and both must jump to
    // the group's page.
    QFETCH(bool, keyboard);
    auto source = std::make_shared<FakeSource>(12);
    source->m_groups = {{QStringLiteral("Região Sul"), 0, 0},
                        {QStringLiteral("Região Norte"), 0, 9}};
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    auto *pane = viewer->findChild<QTreeWidget *>(QStringLiteral("groupPane"));
    QTreeWidgetItem *north = pane->topLevelItem(1);
    if (keyboard) {
        pane->setFocus();
        pane->setCurrentItem(north);
        QTest::keyClick(pane, Qt::Key_Return);
    } else {
        // The click goes to the tree's viewport at the centre of the item's rectangle, since that
        // is the widget receiving item clicks.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                          pane->visualItemRect(north).center());
    }
    // Região Norte was given page 9.
    QCOMPARE(viewer->currentPage(), 9);
}

void TestViewerFind::groupsArrivingLater()
{
    auto source = std::make_shared<FakeSource>(2);
    // An incomplete source with no groups keeps the pane hidden at first.
    source->m_complete = false;
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    auto *pane = viewer->findChild<QTreeWidget *>(QStringLiteral("groupPane"));
    QVERIFY(!pane->isVisible());
    // Groups, completion and two more pages all arrive before finished is emitted, and the pane
    // then appears holding the one group.
    source->m_groups = {{QStringLiteral("Único"), 0, 1}};
    source->m_complete = true;
    source->grow(4);
    emit source->finished();
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->topLevelItemCount(), 1);
}

// Pages laid out in the background: the page box says more are coming, and the group tree
// and find take in each page as it arrives.
void TestViewerFind::progressiveSourceFollowed()
{
    // One page at first, with m_complete false so the source reports that more may come.
    auto source = std::make_shared<FakeSource>(1);
    source->m_complete = false;
    source->m_groups = {{QStringLiteral("Região Sul"), 0, 0}};
    auto viewer = showViewer(source, atActualSize);
    QVERIFY(viewer);
    auto *box = viewer->findChild<QLineEdit *>(QStringLiteral("pageBox"));
    auto *pane = viewer->findChild<QTreeWidget *>(QStringLiteral("groupPane"));
    // The trailing ellipsis marks a page count that may still grow.
    QCOMPARE(box->text(), QStringLiteral("1 de 1…"));
    QCOMPARE(pane->topLevelItemCount(), 1);

    source->m_extra[5] = {QStringLiteral("uma agulha no palheiro")};
    source->m_groups.append({QStringLiteral("Região Norte"), 0, 5});
    // grow(6) raises the count to six. The page box, the group tree and find all take in page
    // index 5 without waiting for finished.
    source->grow(6);
    QCOMPARE(box->text(), QStringLiteral("1 de 6…"));
    QCOMPARE(pane->topLevelItemCount(), 2);
    QVERIFY(viewer->findNext(QStringLiteral("agulha")));
    QCOMPARE(viewer->currentPage(), 5);

    source->m_complete = true;
    emit source->finished();
    // The first number is the current page counted from 1: here 6, because find moved to index 5.
    // The ellipsis is dropped once the source is complete.
    QCOMPARE(box->text(), QStringLiteral("6 de 6"));
}

QTEST_MAIN(TestViewerFind)
#include "tst_viewerfind.moc"
