#include "frmSobre.h"

#include "AboutText.h"
#include "HandCursor.h"
#include "LineControl.h"

#include "errors/modErros.h"
#include "platform/Memory.h"
#include "platform/ModalShow.h"
#include "platform/Shell.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;
using platform::MousePointer;
using platform::twipsRect;

namespace
{

const QString kModulo = u"frmSobre"_s;
constexpr QSize kIconSize(32, 32);
// The design, in twips.
constexpr int kClientWidth = 5625;
constexpr int kClientHeight = 4140;
constexpr std::array<int, 9> kTextTops{270, 510, 750, 1005, 1245, 1485, 1725, 1980, 2220};
constexpr int kCaptionRight = 1155 + 3060; // the design's end of the longer memory caption
constexpr int kFigureLeft = 4245;
constexpr int kFigureWidth = 870;
constexpr int kFigureHeight = 225;
constexpr int kOkLeft = 3960;
constexpr int kOkTop = 3645;

QFont sansSerif(bool bold)
{
    QFont font;
    font.setFamilies(
        {u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Liberation Sans"_s, u"Arial"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QLabel *newLabel(QWidget *parent, const QString &name, const QString &caption, QRect geometry,
                 Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(sansSerif(false));
    label->setTextFormat(Qt::PlainText); // a line of the caller's text is never markup
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

} // namespace

QPointer<frmSobre> frmSobre::s_instance;

frmSobre &frmSobre::instance()
{
    if (!s_instance)
        s_instance = new frmSobre;
    return *s_instance;
}

frmSobre *frmSobre::existingInstance()
{
    return s_instance;
}

frmSobre::frmSobre()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_hand(handCursor())
{
    setObjectName(u"frmSobre"_s);
    setWindowTitle(u"Sobre"_s);
    setFont(sansSerif(true));
    setMouseTracking(true); // moves without a button pressed reach the window
    setFixedSize(platform::twipsSize(kClientWidth, kClientHeight));
    createControls();
}

void frmSobre::createControls()
{
    imgSobre = new QLabel(this);
    imgSobre->setObjectName(u"imgSobre"_s);
    imgSobre->setGeometry(twipsRect(150, 150, 870, 930));
    imgSobre->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (std::size_t i = 0; i < lblTexto.size(); ++i) {
        lblTexto[i] = newLabel(this, u"lblTexto_%1"_s.arg(i), QString(),
                               twipsRect(1155, kTextTops[i], 45, 195));
        lblTexto[i]->setMouseTracking(true);
        lblTexto[i]->installEventFilter(this);
    }

    // An etched divider: shadow above, highlight below and one unit longer.
    linDivisor[0] = new LineControl(1125, 4915, 2595, QPalette::Dark, this);
    linDivisor[1] = new LineControl(1125, 4935, 2610, QPalette::Light, this);
    for (std::size_t i = 0; i < linDivisor.size(); ++i)
        linDivisor[i]->setObjectName(u"linDivisor_%1"_s.arg(i));

    lblMemoria[0] =
        newLabel(this, u"lblMemoria_0"_s, u"Memória física disponível para o Windows:"_s,
                 twipsRect(1155, 2835, 3060, 195));
    lblMemoria[1] =
        newLabel(this, u"lblMemoria_1"_s, QString(),
                 twipsRect(kFigureLeft, 2835, kFigureWidth, kFigureHeight), Qt::AlignRight);
    lblMemoria[2] = newLabel(this, u"lblMemoria_2"_s, u"Memória física total:"_s,
                             twipsRect(1155, 3180, 1425, 195));
    lblMemoria[3] =
        newLabel(this, u"lblMemoria_3"_s, QString(),
                 twipsRect(kFigureLeft, 3180, kFigureWidth, kFigureHeight), Qt::AlignRight);
    lblMemoria[0]->adjustSize(); // these two size themselves to their caption
    lblMemoria[2]->adjustSize();

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setFont(sansSerif(false));
    cmdOK->setGeometry(twipsRect(kOkLeft, kOkTop, 1155, 345));
    connect(cmdOK, &QPushButton::clicked, this, &frmSobre::cmdOK_Click);
}

void frmSobre::Form_Load()
{
    m_loaded = true;
    modErros::Show(kModulo, u"Form_Load()"_s, [this] {
        const platform::MemoryStatus status = platform::GlobalMemoryStatus();
        if (!status.known)
            modErros::RaiseOwn(modErros::InvalidCall);
        lblMemoria[1]->setText(aboutText::kilobytes(status.availPhys));
        lblMemoria[3]->setText(aboutText::kilobytes(status.totalPhys));
        fitMemoryFigures();
    });
}

// Today's figures (and a substitute font) are wider than the design's boxes: a figure keeps
// its right edge and grows to the left up to its caption; beyond that the window widens and
// the figures and the OK button move right and the divider grows, so that no figure is cut
// or overlaps its caption.
void frmSobre::fitMemoryFigures()
{
    const QRect box = twipsRect(kFigureLeft, 0, kFigureWidth, kFigureHeight);
    const int gap = platform::twipsToPixelsX(kFigureLeft - kCaptionRight);
    const auto width = [&](int i) {
        return std::max(box.width(), lblMemoria[i]->sizeHint().width());
    };
    int extra = 0;
    for (int i : {1, 3}) {
        const int captionEnd = lblMemoria[i - 1]->geometry().right() + 1;
        extra = std::max(extra, captionEnd + gap + width(i) - (box.right() + 1));
    }
    for (int i : {1, 3})
        lblMemoria[i]->setGeometry(box.right() + 1 + extra - width(i), lblMemoria[i]->y(), width(i),
                                   box.height());
    for (LineControl *line : linDivisor)
        line->lengthen(extra);
    setFixedSize(platform::twipsSize(kClientWidth, kClientHeight) + QSize(extra, 0));
    cmdOK->move(twipsRect(kOkLeft, kOkTop, 0, 0).topLeft() + QPoint(extra, 0));
}

void frmSobre::Sobre(const QString &rstrTexto, std::int32_t vlngLinksWeb,
                     std::int32_t vlngLinksMail, QWidget &rfrmPrincipal)
{
    modErros::PassOn(kModulo, u"Sobre()"_s, [&] {
        if (!m_loaded)
            Form_Load(); // the first touch of a control loads the window
        // Owned by the caller's window: centred on it and kept out of the task bar.
        setParent(&rfrmPrincipal, windowFlags());
        imgSobre->setPixmap(rfrmPrincipal.windowIcon().pixmap(kIconSize));

        const aboutText::Lines lines = aboutText::split(rstrTexto, vlngLinksWeb, vlngLinksMail);
        for (std::size_t i = 0; i < lblTexto.size(); ++i) {
            if (!lines.captions[i].isEmpty()) {
                lblTexto[i]->setText(lines.captions[i]);
                lblTexto[i]->adjustSize();
            }
            if (lines.marked[i]) {
                QPalette palette = lblTexto[i]->palette();
                palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
                lblTexto[i]->setPalette(palette);
            }
            m_links[i] = lines.links[i];
        }
        platform::showModal(*this);
    });
}

QString frmSobre::linkText(int index) const
{
    return m_links.at(std::size_t(index));
}

bool frmSobre::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        for (std::size_t i = 0; i < lblTexto.size(); ++i) {
            if (watched == lblTexto[i]) {
                lblTexto_MouseMove(int(i));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSobre::lblTexto_MouseMove(int index)
{
    if (m_hot || m_links[std::size_t(index)].isEmpty())
        return;
    m_hot = true;
    m_hotIndex = index;
    QLabel *label = lblTexto[std::size_t(index)];
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    setMousePointer(MousePointer::Custom);
    // Every further move and press goes to the window until the pointer leaves the label.
    grabMouse();
}

void frmSobre::mouseMoveEvent(QMouseEvent *event)
{
    Form_MouseMove(event->position().toPoint());
}

void frmSobre::Form_MouseMove(QPoint position)
{
    if (!m_hot)
        return;
    const QRect label = lblTexto[std::size_t(m_hotIndex)]->geometry();
    const int x = position.x() - label.left();
    const int y = position.y() - label.top();
    // The right and bottom edges still count as inside.
    if (x < 0 || x > label.width() || y < 0 || y > label.height())
        leaveLink();
}

void frmSobre::leaveLink()
{
    if (!m_hot)
        return;
    m_hot = false;
    QLabel *label = lblTexto[std::size_t(m_hotIndex)];
    QFont font = label->font();
    font.setUnderline(false);
    label->setFont(font);
    setMousePointer(MousePointer::Default);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void frmSobre::mousePressEvent(QMouseEvent *event)
{
    Form_MouseDown();
    event->accept();
}

void frmSobre::Form_MouseDown()
{
    // Any button; the hot state stays as it is, and a link that cannot be opened does
    // nothing visible.
    if (!m_hot || m_links[std::size_t(m_hotIndex)].isEmpty())
        return;
    const QUrl url = aboutText::linkUrl(m_links[std::size_t(m_hotIndex)]);
    if (url.isValid())
        platform::openLink(url);
}

void frmSobre::setMousePointer(MousePointer pointer)
{
    m_mousePointer = pointer;
    if (pointer == MousePointer::Custom)
        setCursor(m_hand);
    else
        unsetCursor();
}

void frmSobre::cmdOK_Click()
{
    Form_Unload();
}

void frmSobre::reject()
{
    cmdOK_Click();
}

void frmSobre::Form_Unload()
{
    if (s_instance == this)
        s_instance = nullptr;         // the next use starts from a fresh window
    QDialog::done(QDialog::Rejected); // hides the window and ends its modal showing
    deleteLater();
}
