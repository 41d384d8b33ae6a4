/*
 * Checks that the viewer's toolbar commands work without a mouse. A data-driven test sends each
 * shortcut to the page area and checks its effect on the zoom mode, the group pane or the page
 * box. A second test walks the toolbar's buttons for a shortcut and an accessible name, then tabs
 * from the page area to see which widgets take focus and whether they are named. Settings are
 * cleared before each test.
 */
#include "FakeSource.h"
#include "support/AppIdentity.h"
#include "support/PrivateSettings.h"
#include "viewer/PageArea.h"
#include "viewer/PageViewer.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using viewer::ZoomMode;

// The viewer without a mouse: keys for every toolbar command, names for screen readers.
class TestViewerKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void toolBarShortcuts_data();
    void toolBarShortcuts();
    void toolBarReachableAndNamed();

private:
    PrivateSettings m_settings;
};

void TestViewerKeyboard::initTestCase()
{
    useAppIdentity();
    QVERIFY(m_settings.isValid());
}

void TestViewerKeyboard::init()
{
    QSettings().clear();
}

void TestViewerKeyboard::toolBarShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("effect");
    // Each row pairs a key sequence with a tag naming the effect that the test body checks.
    QTest::newRow("Ctrl+2 fits the width") << QKeySequence(Qt::CTRL | Qt::Key_2) << u"fitWidth"_s;
    QTest::newRow("Ctrl+0 shows the whole page")
        << QKeySequence(Qt::CTRL | Qt::Key_0) << u"fitPage"_s;
    QTest::newRow("F4 hides the groups") << QKeySequence(Qt::Key_F4) << u"groups"_s;
    QTest::newRow("Ctrl+G goes to the page box")
        << QKeySequence(Qt::CTRL | Qt::Key_G) << u"pageBox"_s;
}

void TestViewerKeyboard::toolBarShortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, effect);
    auto source = std::make_shared<FakeSource>(3);
    // One group, so the pane starts shown and F4 has something to hide.
    source->m_groups = {{u"A"_s, 0, 0}};
    auto viewer =
        showViewer(source, [](viewer::PageViewer &v) { v.setZoom(ZoomMode::Percent, 1.0); });
    QVERIFY(viewer);
    viewer->pageArea()->setFocus();
    QTest::keySequence(viewer->pageArea(), keys);
    if (effect == u"fitWidth"_s)
        QCOMPARE(viewer->zoomMode(), ZoomMode::FitWidth);
    else if (effect == u"fitPage"_s)
        QCOMPARE(viewer->zoomMode(), ZoomMode::FitPage);
    else if (effect == u"groups"_s)
        QVERIFY(!viewer->findChild<QWidget *>(u"groupPane"_s)->isVisible());
    else {
        auto *box = viewer->findChild<QLineEdit *>(u"pageBox"_s);
        QVERIFY(box->hasFocus());
        // Ctrl+G focuses the box and selects its whole text, so typing "3" replaces it. Page 3
        // counted from 1 is current page 2.
        QCOMPARE(box->selectedText(), u"1 de 3"_s);
        QTest::keyClicks(box, u"3"_s);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(viewer->currentPage(), 2);
    }
}

// Every toolbar button has a shortcut and a name for screen readers; the two boxes are
// named and reached with Tab.
void TestViewerKeyboard::toolBarReachableAndNamed()
{
    auto viewer = showViewer(std::make_shared<FakeSource>(3));
    QVERIFY(viewer);
    auto *toolBar = viewer->findChild<QToolBar *>(u"viewerToolBar"_s);
    QStringList buttons;
    for (QAction *action : toolBar->actions()) {
        // Actions with no tool button are skipped, so only real buttons enter the list compared
        // below.
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        if (!button)
            continue;
        buttons << action->objectName();
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->objectName()));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        // The screen-reader name of each button must equal its action's text.
        QCOMPARE(accessible->text(QAccessible::Name), action->text());
    }
    QCOMPARE(buttons,
             (QStringList{u"firstPage"_s, u"previousPage"_s, u"nextPage"_s, u"lastPage"_s,
                          u"zoomOut"_s, u"zoomIn"_s, u"fitWidth"_s, u"fitPage"_s, u"find"_s,
                          u"print"_s, u"exportPdf"_s, u"refresh"_s, u"groups"_s}));

    QStringList reached;
    viewer->pageArea()->setFocus();
    // At most ten Tab presses. The walk stops once focus returns to the page area.
    for (int tab = 0; tab < 10; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (focus == viewer->pageArea())
            break;
        // A focused widget without an object name is recorded and checked through its parent
        // widget.
        QWidget *named = focus->objectName().isEmpty() ? focus->parentWidget() : focus;
        reached << named->objectName();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(named);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(named->objectName()));
    }
    QVERIFY2(reached.contains(u"pageBox"_s) && reached.contains(u"zoomBox"_s),
             qPrintable(reached.join(u", "_s)));
}

QTEST_MAIN(TestViewerKeyboard)
#include "tst_viewerkeyboard.moc"
