/*
 * Drives the About window frmSobre through its shared instance, using the scoped platform fakes.
 * The tests check its layout and how it splits text into nine lines, marking web and mail lines
 * from two bit masks. They also check how hovering a link captures the mouse and changes the
 * pointer, what a press opens, and how load and show failures are reported. Mouse input goes to
 * the window's QWindow, so Qt's capture routing decides which widget receives it. Each test opens
 * the window through sobre(). cleanup() closes it, flushes deferred deletions and checks that no
 * instance or mouse grab is left.
 */
#include "about/LineControl.h"
#include "about/frmSobre.h"
#include "errors/modErros.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/ModalShow.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "support/AppIdentity.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::MousePointer;

namespace
{

const QString kMail = u"suporte@zarvela.com.br"_s;
const QString kWeb = u"https://www.zarvela.com.br"_s;
// Lines are joined with CR LF, the separator the window splits on. Web mask 32 (bit 5) and mail
// mask 16 (bit 4) pick out the lines at indexes 5 and 4.
const QStringList kAboutLines{u"ZV Vadared ev Erudadaza - Versão 1.00.0013"_s,
                              QString(),
                              u"Zarvela Informática S/S Ltda"_s,
                              u"Tel: (11) 3456-7890"_s,
                              kMail,
                              kWeb,
                              QString()};
const QString kAboutText = kAboutLines.join(u"\r\n"_s);
// The colour that link lines must have, compared with each label's WindowText colour.
const QColor kBlue(0, 0, 255);

// Distinct captions "Linha 0", "Linha 1" and so on, for checking which lines survive a split.
QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"Linha %1"_s.arg(i);
    return lines;
}

// Nine entries, the given ones first and the rest empty.
QStringList nine(QStringList lines)
{
    // Pads to the nine labels the window has; longer lists are returned unchanged.
    while (lines.size() < 9)
        lines << QString();
    return lines;
}

// The offscreen platform cannot grab the real pointer and says so at every capture; Qt's own
// routing to the capturing window, which these tests exercise, works all the same.
QtMessageHandler g_testLog = nullptr;
// Forwards every other message to the handler that initTestCase replaced.
void dropGrabWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(u"This plugin does not support grabbing"_s))
        g_testLog(type, context, message);
}

} // namespace

// frmSobre is one shared instance, so every test opens it with m_owner as the parent and relies on
// cleanup() to unload it before the next test.
class TestFrmSobre : public QObject
{
    Q_OBJECT

    QWidget m_owner;

    // Fills the shared window; shown modelessly when asked, else not shown at all.
    frmSobre &sobre(const QString &text, int web, int mail, bool show = true)
    {
        // Sobre hands the dialog to this callback instead of showing it modally, so it returns at
        // once; the window is either shown modelessly or not shown at all.
        platform::ScopedModalShowFake modeless([show](QDialog &dialog) {
            if (show)
                dialog.show();
        });
        // instance() creates the window again if an earlier test unloaded it.
        frmSobre &w = frmSobre::instance();
        w.Sobre(text, web, mail, m_owner);
        // Waits for the window to be exposed so that later mouse events reach a mapped window; a
        // timeout only warns.
        if (show && !QTest::qWaitForWindowExposed(&w))
            qWarning("the About window was not exposed");
        return w;
    }

    // Mouse input as the window system delivers it, so that the capture decides who gets it.
    static QPoint at(frmSobre &w, QWidget *child, QPoint point) { return child->mapTo(&w, point); }
    // Sending the move to the window handle, not to a widget, lets the active grab choose the
    // receiver.
    static void moveTo(frmSobre &w, QPoint point) { QTest::mouseMove(w.windowHandle(), point); }
    static void click(frmSobre &w, Qt::MouseButton button, QPoint point)
    {
        // Press and release at the same point; rows pass any button.
        QTest::mousePress(w.windowHandle(), button, {}, point);
        QTest::mouseRelease(w.windowHandle(), button, {}, point);
    }

    static bool underlined(frmSobre &w, int line) { return w.lblTexto[line]->font().underline(); }

private slots:
    void initTestCase()
    {
        // Keeps the previous handler so that dropGrabWarning can pass other messages on.
        g_testLog = qInstallMessageHandler(dropGrabWarning);
        // A solid 32 by 32 icon, so the picture imgSobre shows can be compared pixel by pixel.
        QPixmap icon(32, 32);
        icon.fill(Qt::darkGreen);
        m_owner.setWindowIcon(QIcon(icon));
        m_owner.resize(500, 400);
        m_owner.move(150, 100);
        m_owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_owner));
    }

    void cleanup()
    {
        // Qt drops a move to where the pointer already is; start each test from elsewhere.
        QTest::mouseMove(m_owner.windowHandle(), QPoint(1, 1));
        // Closing through cmdOK_Click unloads the window. Its deletion is deferred, so posted
        // DeferredDelete events are flushed before checking that no instance is left.
        if (frmSobre *w = frmSobre::existingInstance())
            w->cmdOK_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmSobre::existingInstance());
        // A grab left behind by a hot link would take the next test's mouse input.
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    void layout()
    {
        frmSobre &w = sobre(kAboutText, 32, 16);
        QCOMPARE(w.windowTitle(), u"Sobre"_s);
        QCOMPARE(w.objectName(), u"frmSobre"_s);
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
        // Equal minimum and maximum sizes fix the window's size.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        // The design's size, wider only by what the memory figures need (see memoryFigures).
        const QSize design = platform::twipsSize(5625, 4140);
        // Only the width may grow beyond the design; the height must match it exactly.
        const int extra = w.width() - design.width();
        QCOMPARE(w.height(), design.height());
        QVERIFY(extra >= 0);
        // Owned by the caller's window: no task bar entry of its own, centred on the owner.
        QCOMPARE(w.parentWidget(), &m_owner);
        QVERIFY(w.isWindow());
        // Centred on the owner to within two pixels, which allows for rounding.
        QVERIFY((w.frameGeometry().center() - m_owner.frameGeometry().center()).manhattanLength() <=
                2);

        QVERIFY(w.font().bold());
        QCOMPARE(w.font().pointSizeF(), 8.25);
        // The window's own font is bold, but every caption label and button must use a regular
        // 8.25-point font; imgSobre is skipped because it shows a picture.
        for (QWidget *control : w.findChildren<QWidget *>()) {
            const bool text = qobject_cast<QLabel *>(control) && control != w.imgSobre;
            if (text || qobject_cast<QPushButton *>(control)) {
                QVERIFY2(!control->font().bold(), qPrintable(control->objectName()));
                QCOMPARE(control->font().pointSizeF(), 8.25);
            }
        }

        QCOMPARE(w.imgSobre->geometry().topLeft(), platform::twipsRect(150, 150, 0, 0).topLeft());
        QCOMPARE(w.imgSobre->pixmap().toImage(),
                 m_owner.windowIcon().pixmap(QSize(32, 32)).toImage());
        // Design tops of the nine text labels, in the units twipsRect takes.
        const int tops[] = {270, 510, 750, 1005, 1245, 1485, 1725, 1980, 2220};
        for (int i = 0; i < 9; ++i) {
            QLabel *label = w.lblTexto[i];
            QCOMPARE(label->objectName(), u"lblTexto_%1"_s.arg(i));
            QCOMPARE(label->pos(), platform::twipsRect(1155, tops[i], 0, 0).topLeft());
            // An empty label keeps its design size, while a label with a caption is sized to its
            // text.
            if (label->text().isEmpty()) // the empty design size
                QCOMPARE(label->size(), platform::twipsSize(45, 195));
            else // sized to the caption
                QCOMPARE(label->size(), label->sizeHint());
        }
        // The etched divider: shadow above, highlight one pixel below and one pixel longer.
        QCOMPARE(w.linDivisor[0]->colourRole(), QPalette::Dark);
        QCOMPARE(w.linDivisor[1]->colourRole(), QPalette::Light);
        QCOMPARE(w.linDivisor[0]->height(), 1);
        // The light line sits one pixel below the dark one, starts at the same x and is one pixel
        // wider.
        QCOMPARE(w.linDivisor[1]->y(), w.linDivisor[0]->y() + 1);
        QCOMPARE(w.linDivisor[0]->x(), w.linDivisor[1]->x());
        QCOMPARE(w.linDivisor[1]->width(), w.linDivisor[0]->width() + 1);
        // The divider lies between the last text line and the memory labels.
        QVERIFY(w.linDivisor[0]->y() > w.lblTexto[8]->geometry().bottom());
        QVERIFY(w.linDivisor[1]->y() < w.lblMemoria[0]->y());

        QCOMPARE(w.lblMemoria[0]->text(), u"Memória física disponível para o Windows:"_s);
        QCOMPARE(w.lblMemoria[2]->text(), u"Memória física total:"_s);
        for (int i : {1, 3}) {
            QVERIFY(w.lblMemoria[i]->alignment() & Qt::AlignRight);
            // The figures stay right-aligned at the design's right edge, moved by whatever width
            // was added.
            QCOMPARE(w.lblMemoria[i]->geometry().right(),
                     platform::twipsRect(4245, 0, 870, 0).right() + extra);
        }
        QCOMPARE(w.cmdOK->text(), u"OK"_s);
        // The OK button keeps its design geometry, shifted right by the added width.
        QCOMPARE(w.cmdOK->geometry(),
                 platform::twipsRect(3960, 3645, 1155, 345).translated(extra, 0));
    }

    void defaultInstance()
    {
        // No window exists before the first instance() call; after it, each call returns the same
        // object until the window is unloaded.
        QVERIFY(!frmSobre::existingInstance());
        frmSobre &first = frmSobre::instance();
        QCOMPARE(&frmSobre::instance(), &first);
        QCOMPARE(frmSobre::existingInstance(), &first);
        QPointer<frmSobre> old(&first);

        sobre(u"a\r\nb"_s, 1, 0);
        QCOMPARE(old->linkText(0), u"a"_s);
        // Clicking OK clears the instance slot and hides the window at once, but deletes it only
        // when deferred deletions run.
        old->cmdOK->click(); // unloads the window
        QVERIFY(!frmSobre::existingInstance());
        QVERIFY(!old->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());

        // The next use starts from a fresh window.
        frmSobre &next = frmSobre::instance();
        // A new instance keeps nothing of the previous text or links.
        QVERIFY(next.linkText(0).isEmpty());
        QVERIFY(next.lblTexto[0]->text().isEmpty());
    }

    void showsModallyAndEscUnloads()
    {
        bool modal = false;
        QPointer<frmSobre> shown;
        // Runs inside the modal loop that Sobre starts, since no show fake is installed here. It
        // checks that the window is application-modal, then closes it so that Sobre can return.
        QTimer::singleShot(0, this, [&] {
            shown = qobject_cast<frmSobre *>(QApplication::activeModalWidget());
            modal = shown && shown->isVisible() && shown->windowModality() == Qt::ApplicationModal;
            if (shown)
                QTest::keyClick(shown, Qt::Key_Escape); // cmdOK is the cancel button
            else if (frmSobre *w = frmSobre::existingInstance())
                w->cmdOK_Click(); // never leave a modal loop waiting
        });
        frmSobre::instance().Sobre(kAboutText, 32, 16, m_owner); // returns once closed
        QVERIFY(modal);
        QVERIFY(!frmSobre::existingInstance());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.isNull());
    }

    void splitAndMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("web");
        QTest::addColumn<int>("mail");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QList<int>>("blue");

        // Without CR LF the whole text, bare LF included, becomes the first caption.
        QTest::newRow("no CR LF") << u"Uma linha só\nsem CR LF"_s << 0 << 0
                                  << nine({u"Uma linha só\nsem CR LF"_s}) << nine({})
                                  << QList<int>{};
        QTest::newRow("About text, masks 32 and 16")
            << kAboutText << 32 << 16 << nine(kAboutLines)
            << nine({{}, {}, {}, {}, u"mailto:"_s + kMail, kWeb}) << QList<int>{4, 5};
        QTest::newRow("eleven lines: two dropped, their bits too")
            << numbered(11).join(u"\r\n"_s) << (1 << 9 | 1 << 10 | 1 << 8) << 0 << numbered(9)
            << nine({{}, {}, {}, {}, {}, {}, {}, {}, u"Linha 8"_s}) << QList<int>{8};
        // The empty piece after the last CR LF is reached (bit 2) but nothing after it.
        QTest::newRow("trailing CR LF")
            << u"a\r\nb\r\n"_s << (1 << 3) << (1 << 2) << nine({u"a"_s, u"b"_s})
            << nine({{}, {}, u"mailto:"_s}) << QList<int>{2};
        // With mask 2, the empty line at index 1 is blue either way, but only the mail mask gives
        // it a link: a bare mailto:.
        QTest::newRow("empty line in the web mask")
            << u"a\r\n\r\nc"_s << 2 << 0 << nine({u"a"_s, {}, u"c"_s}) << nine({}) << QList<int>{1};
        QTest::newRow("empty line in the mail mask")
            << u"a\r\n\r\nc"_s << 0 << 2 << nine({u"a"_s, {}, u"c"_s}) << nine({{}, u"mailto:"_s})
            << QList<int>{1};
        QTest::newRow("a line in both masks is mail")
            << u"x@y.com.br\r\nwww.y.com.br"_s << 3 << 1
            << nine({u"x@y.com.br"_s, u"www.y.com.br"_s})
            << nine({u"mailto:x@y.com.br"_s, u"www.y.com.br"_s}) << QList<int>{0, 1};
        // Bits from 9 upward lie past the nine lines and mark nothing. 0xFFFFFE00 clears bits 0 to
        // 8, and 0x80000200 sets only bits 31 and 9.
        QTest::newRow("high bits ignored")
            << numbered(9).join(u"\r\n"_s) << int(0xFFFFFE00) << int(0x80000200) << numbered(9)
            << nine({}) << QList<int>{};
        // Bits 4 and 2 name lines that a two-line text lacks. Unlike the trailing CR LF row, it
        // has no empty third piece, so nothing is marked.
        QTest::newRow("bits of lines the text lacks")
            << u"a\r\nb"_s << (1 << 4) << (1 << 2) << nine({u"a"_s, u"b"_s}) << nine({})
            << QList<int>{};
        // Captions are set as plain text, so tags appear literally.
        QTest::newRow("markup stays text")
            << u"<b>negrito</b>"_s << 0 << 0 << nine({u"<b>negrito</b>"_s}) << nine({})
            << QList<int>{};
    }

    void splitAndMark()
    {
        QFETCH(QString, text);
        QFETCH(int, web);
        QFETCH(int, mail);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, links);
        QFETCH(QList<int>, blue);

        // Not shown: only captions, text formats, links and colours are read.
        frmSobre &w = sobre(text, web, mail, false);
        const QColor plain = w.palette().color(QPalette::WindowText);
        // Guards against a palette whose normal text colour is already blue, which would hide a
        // missing mark.
        QVERIFY(plain != kBlue);
        for (int i = 0; i < 9; ++i) {
            const QByteArray line = QByteArray::number(i);
            QVERIFY2(w.lblTexto[i]->text() == captions[i], line);
            QVERIFY2(w.lblTexto[i]->textFormat() == Qt::PlainText, line);
            QVERIFY2(w.linkText(i) == links[i], line);
            const QColor colour = w.lblTexto[i]->palette().color(QPalette::WindowText);
            // Link lines must be blue, and every other line must keep the window's text colour.
            QVERIFY2(colour == (blue.contains(i) ? kBlue : plain), line);
        }
    }

    void hoverUnderlinesAndCaptures()
    {
        frmSobre &w = sobre(kAboutText, 32, 16);
        QLabel *web = w.lblTexto[5];

        moveTo(w, at(w, w.lblTexto[2], QPoint(2, 2))); // no link: nothing happens
        QVERIFY(!w.isLinkHot());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);

        moveTo(w, at(w, web, QPoint(2, 2)));
        QVERIFY(w.isLinkHot());
        QCOMPARE(w.hotIndex(), 5);
        QVERIFY(underlined(w, 5));
        // Hovering a link sets the custom pointer, value 99, whose cursor is a 32 by 32 bitmap
        // with its hot spot at (5, 0).
        QCOMPARE(w.mousePointer(), MousePointer::Custom);
        QCOMPARE(int(w.mousePointer()), 99);
        QCOMPARE(w.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w.cursor().hotSpot(), QPoint(5, 0));
        QCOMPARE(w.cursor().bitmap().size(), QSize(32, 32));
        QCOMPARE(web->cursor().shape(), Qt::BitmapCursor); // the label shows the window's pointer
        // The window grabs the mouse, so it keeps getting moves after the pointer leaves the
        // label.
        QCOMPARE(QWidget::mouseGrabber(), &w);

        // Moves inside the label, now delivered to the window, keep it hot.
        moveTo(w, at(w, web, QPoint(5, 3)));
        QVERIFY(w.isLinkHot());

        moveTo(w, QPoint(5, w.height() - 5)); // the window's own area
        // Leaving the label drops the hot state, the underline, the custom pointer and the grab
        // together.
        QVERIFY(!w.isLinkHot());
        QVERIFY(!underlined(w, 5));
        QCOMPARE(w.mousePointer(), MousePointer::Default);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    void fingertipIsTheHotSpot()
    {
        frmSobre &w = sobre(kAboutText, 32, 16);
        moveTo(w, at(w, w.lblTexto[5], QPoint(2, 2)));
        const QCursor hand = w.cursor();
        const QImage mask = hand.mask().toImage();
        const QImage bitmap = hand.bitmap().toImage();
        // The mask is compared with its own pixels, so the test does not depend on which value
        // means opaque.
        QCOMPARE(mask.size(), QSize(32, 32));
        const QPoint tip = hand.hotSpot();
        // Opaque and black at the fingertip, transparent above and beside it.
        QVERIFY(mask.pixel(tip) != mask.pixel(0, 0));
        QCOMPARE(bitmap.pixel(tip), bitmap.pixel(tip + QPoint(-1, 1))); // outline colour
        QCOMPARE(mask.pixel(tip - QPoint(1, 0)), mask.pixel(0, 0));
        QCOMPARE(mask.pixel(31, 31), mask.pixel(0, 0));
    }

    void captureReleasedAtTheEdge_data()
    {
        // The target is the label's top left + sizes * its size + offset.
        QTest::addColumn<QPoint>("sizes");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("stillHot");
        QTest::newRow("top left corner") << QPoint(0, 0) << QPoint(0, 0) << true;
        QTest::newRow("right edge") << QPoint(1, 0) << QPoint(0, 1) << true;
        // The hot area includes the point at top left plus the full width and height, which is one
        // pixel beyond QRect's right() and bottom(); one pixel further out releases it.
        QTest::newRow("bottom right corner") << QPoint(1, 1) << QPoint(0, 0) << true;
        QTest::newRow("one past the right edge") << QPoint(1, 0) << QPoint(1, 1) << false;
        QTest::newRow("one past the bottom edge") << QPoint(0, 1) << QPoint(1, 1) << false;
        QTest::newRow("one left of the label") << QPoint(0, 0) << QPoint(-1, 1) << false;
        QTest::newRow("one above the label") << QPoint(0, 0) << QPoint(1, -1) << false;
    }

    void captureReleasedAtTheEdge()
    {
        QFETCH(QPoint, sizes);
        QFETCH(QPoint, offset);
        QFETCH(bool, stillHot);

        frmSobre &w = sobre(kAboutText, 32, 16);
        QLabel *mail = w.lblTexto[4];
        // Makes the mail line at index 4 hot before moving to the target.
        moveTo(w, at(w, mail, QPoint(3, 3)));
        QVERIFY(w.isLinkHot());
        const QRect r = mail->geometry();
        // For example, a label at (77, 68) sized 150 by 13 gives a "right edge" target of (227,
        // 69).
        moveTo(w, r.topLeft() + QPoint(sizes.x() * r.width(), sizes.y() * r.height()) + offset);
        QCOMPARE(w.isLinkHot(), stillHot);
        // The hot state, the grab and the underline must agree at every target.
        QCOMPARE(QWidget::mouseGrabber(), stillHot ? &w : nullptr);
        QCOMPARE(underlined(w, 4), stillHot);
    }

    void straightOntoTheNextLink()
    {
        frmSobre &w = sobre(kAboutText, 32, 16);
        moveTo(w, at(w, w.lblTexto[4], QPoint(3, 3)));
        QCOMPARE(w.hotIndex(), 4);
        // The first move over line 5 still goes to the window: it only leaves line 4.
        moveTo(w, at(w, w.lblTexto[5], QPoint(3, 3)));
        QVERIFY(!w.isLinkHot());
        QVERIFY(!underlined(w, 4));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        // The next one reaches the label and makes it hot.
        moveTo(w, at(w, w.lblTexto[5], QPoint(4, 3)));
        QVERIFY(w.isLinkHot());
        QCOMPARE(w.hotIndex(), 5);
        QVERIFY(underlined(w, 5));
    }

    void pressOpensTheLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("web");
        QTest::addColumn<int>("mail");
        QTest::addColumn<int>("line");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<QString>("opened"); // empty: nothing opened

        // Any mouse button opens a hot link, and a mail line opens as mailto: followed by its
        // text.
        QTest::newRow("mail, left button")
            << kAboutText << 32 << 16 << 4 << Qt::LeftButton << true << u"mailto:"_s + kMail;
        QTest::newRow("web, right button")
            << kAboutText << 32 << 16 << 5 << Qt::RightButton << true << kWeb;
        QTest::newRow("web, middle button")
            << kAboutText << 32 << 16 << 5 << Qt::MiddleButton << true << kWeb;
        QTest::newRow("no link") << kAboutText << 32 << 16 << 2 << Qt::LeftButton << false
                                 << QString();
        QTest::newRow("empty line in the web mask never gets hot")
            << u"a\r\n\r\nc"_s << 2 << 0 << 1 << Qt::LeftButton << false << QString();
        // An empty line in the mail mask turns hot and opens a bare mailto:.
        QTest::newRow("empty line in the mail mask")
            << u"a\r\n\r\nc"_s << 0 << 2 << 1 << Qt::LeftButton << true << u"mailto:"_s;
        QTest::newRow("bare host") << u"www.zarvela.com.br"_s << 1 << 0 << 0 << Qt::LeftButton
                                   << true << u"http://www.zarvela.com.br"_s;
        // A link line is data for a browser or a mail program, never a program to start.
        QTest::newRow("program path")
            << u"/usr/bin/xterm"_s << 1 << 0 << 0 << Qt::LeftButton << true << QString();
        // A file URL or a path still turns hot but opens nothing, matching linkUrl's invalid
        // result.
        QTest::newRow("file URL") << u"file:///etc/passwd"_s << 1 << 0 << 0 << Qt::LeftButton
                                  << true << QString();
    }

    void pressOpensTheLink()
    {
        QFETCH(QString, text);
        QFETCH(int, web);
        QFETCH(int, mail);
        QFETCH(int, line);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, hot);
        QFETCH(QString, opened);

        QList<QUrl> urls;
        // Collects every URL the window hands to the shell, instead of opening it.
        platform::ScopedLinkFake shell([&](const QUrl &url) {
            urls << url;
            return false; // its result is not examined
        });
        frmSobre &w = sobre(text, web, mail);
        // A point near the label's top left, so the move lands inside even a short caption.
        const QPoint over = at(w, w.lblTexto[line], QPoint(1, 2));
        moveTo(w, over);
        QCOMPARE(w.isLinkHot(), hot);
        click(w, button, over);
        QCOMPARE(urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(urls.first().toString(), opened);
        QCOMPARE(w.isLinkHot(), hot); // a press does not change the hot state
        // Opening a link leaves the window open.
        QVERIFY(w.isVisible());
    }

    void pressAwayFromALinkOpensNothing()
    {
        QList<QUrl> urls;
        platform::ScopedLinkFake shell([&](const QUrl &url) {
            urls << url;
            return true;
        });
        frmSobre &w = sobre(kAboutText, 32, 16);
        moveTo(w, at(w, w.lblTexto[5], QPoint(2, 2)));
        // The window's own area, away from every label. The move there releases the capture first,
        // so the press goes to the window and not to the link.
        const QPoint away(5, w.height() - 5);
        moveTo(w, away);
        click(w, Qt::LeftButton, away);
        QVERIFY(urls.isEmpty());
    }

    void unloadWhileHotReleasesTheMouse()
    {
        frmSobre &w = sobre(kAboutText, 32, 16);
        moveTo(w, at(w, w.lblTexto[5], QPoint(2, 2)));
        QCOMPARE(QWidget::mouseGrabber(), &w);
        // Escape unloads the window through cmdOK, and unloading while a link is hot must release
        // the mouse.
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QVERIFY(!frmSobre::existingInstance());
    }

    void memoryFigures_data()
    {
        QTest::addColumn<qint64>("avail");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("availText");
        QTest::addColumn<QString>("totalText");
        // 1048575 bytes shows as 1.023 KB, and 2097152 bytes is exactly 2.048 KB.
        QTest::newRow("truncated quotient")
            << qint64(1048575) << qint64(2097152) << u"1.023 KB"_s << u"2.048 KB"_s;
        QTest::newRow("above 4 GB") << qint64(4294967296) + 5 * 1024 << qint64(17179869184)
                                    << u"4.194.309 KB"_s << u"16.777.216 KB"_s;
        // 70368744177664 / 1024 is 68719476736 bytes, shown as 67.108.864 KB.
        QTest::newRow("above 64 GB") << qint64(70368744177664) / 1024 << qint64(137438953472)
                                     << u"67.108.864 KB"_s << u"134.217.728 KB"_s;
    }

    void memoryFigures()
    {
        QFETCH(qint64, avail);
        QFETCH(qint64, total);
        QFETCH(QString, availText);
        QFETCH(QString, totalText);
        // Every read of the memory status returns this row's figures.
        platform::ScopedMemoryStatusFake memory([&] {
            return platform::MemoryStatus{true, avail, total};
        });
        frmSobre &w = sobre(kAboutText, 32, 16);
        QCOMPARE(w.lblMemoria[1]->text(), availText);
        QCOMPARE(w.lblMemoria[3]->text(), totalText);
        for (int i : {1, 3}) {
            QLabel *figure = w.lblMemoria[i];
            // The whole figure is seen, beside its caption, ending where the OK button ends.
            QVERIFY(figure->width() >= figure->sizeHint().width());
            // At least the design width for a figure, the 870 used in the layout test.
            QVERIFY(figure->width() >= platform::twipsToPixelsX(870));
            QVERIFY(figure->x() > w.lblMemoria[i - 1]->geometry().right());
            QCOMPARE(figure->geometry().right(), w.cmdOK->geometry().right());
            QVERIFY(figure->geometry().right() < w.width());
        }
        // The divider still ends as far before the figures' right edge as in the design.
        const int designGap =
            platform::twipsRect(3960, 0, 1155, 0).right() - (platform::twipsToPixelsX(4915) - 1);
        // designGap is the OK button's design right edge minus the last pixel before 4915, where
        // the divider ends in the design.
        QCOMPARE(w.cmdOK->geometry().right() - w.linDivisor[0]->geometry().right(), designGap);
        // The highlight line still grows together with the shadow line.
        QCOMPARE(w.linDivisor[1]->width(), w.linDivisor[0]->width() + 1);
    }

    void realMemoryFigures()
    {
        frmSobre &w = sobre(kAboutText, 32, 16, false);
        // Real figures have a non-zero first digit, dot-grouped thousands and the KB suffix, for
        // example "8.123.456 KB".
        const QRegularExpression figure(u"^[1-9]\\d{0,2}(\\.\\d{3})* KB$"_s);
        const QString avail = w.lblMemoria[1]->text();
        const QString total = w.lblMemoria[3]->text();
        QVERIFY2(figure.match(avail).hasMatch(), qPrintable(avail));
        QVERIFY2(figure.match(total).hasMatch(), qPrintable(total));
        // Removes the dots and the three-character " KB" so the figures compare as numbers.
        const auto number = [](QString text) { return text.remove(u'.').chopped(3).toLongLong(); };
        QVERIFY(number(avail) <= number(total));
    }

    void loadFailureShowsItsMessage()
    {
        // A default MemoryStatus makes loading fail. The error must reach the user once, as a
        // critical message whose text ends with the source frmSobre.Form_Load().
        platform::ScopedMemoryStatusFake memory([] { return platform::MemoryStatus{}; });
        platform::ScopedMessageBoxFake boxes;
        frmSobre &w = sobre(kAboutText, 32, 16);
        QCOMPARE(boxes.messages().size(), 1);
        QCOMPARE(boxes.messages().first().icon, platform::MsgIcon::Critical);
        QVERIFY(boxes.messages().first().text.endsWith(u"Origem: frmSobre.Form_Load()"_s));
        // The window opens with what was set.
        QVERIFY(w.isVisible());
        QCOMPARE(w.lblTexto[0]->text(), kAboutLines[0]);
        QCOMPARE(w.linkText(5), kWeb);
        // After the failure the memory figures stay empty.
        QVERIFY(w.lblMemoria[1]->text().isEmpty());
    }

    void sobreFailureIsPassedOn()
    {
        // The show fake raises ObjectNotSet from inside Sobre. Sobre must pass it on as ErrRaised,
        // with number 91 and source frmSobre.Sobre().
        platform::ScopedModalShowFake failing(
            [](QDialog &) { modErros::RaiseOwn(modErros::ObjectNotSet); });
        useAppIdentity();
        bool raised = false;
        try {
            frmSobre::instance().Sobre(kAboutText, 32, 16, m_owner);
        } catch (const ErrRaised &e) {
            raised = true;
            QCOMPARE(e.err().Number, 91);
            QCOMPARE(e.err().Source, u"frmSobre.Sobre()"_s);
        }
        // A return without an exception fails the test.
        QVERIFY(raised);
    }
};

// QTEST_MAIN builds a full QApplication, which these widget tests need, unlike the GUI-less main
// of the text tests.
QTEST_MAIN(TestFrmSobre)
#include "tst_frmsobre.moc"
