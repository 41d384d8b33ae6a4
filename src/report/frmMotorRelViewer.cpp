/*
 * A top-level preview window that holds one report, hands it to a RelViewer child and keeps that
 * child sized to its own client area. It remembers its size. The constructor replaces the designed
 * size with the one stored under kSizeKey, and closeEvent stores the current size before the
 * window goes. The window deletes itself on close, releasing the report it held.
 */
#include "frmMotorRelViewer.h"

#include "RelViewer.h"

#include "errors/modErros.h"
#include "platform/MousePointer.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>

using namespace Qt::StringLiterals;

static void initReportResources()
{
    Q_INIT_RESOURCE(report);
}

frmMotorRelViewer::frmMotorRelViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    initReportResources();
    setObjectName(u"frmMotorRelViewer"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(u":/report/preview.svg"_s));
    resize(platform::twipsSize(11130, 6990));
    relViewer = new RelViewer(this);
    relViewer->setGeometry(platform::twipsRect(240, 240, 10620, 6495));
    // Called last, so a remembered size overrides the designed one set above.
    readSettings();
}

void frmMotorRelViewer::PreviewReport(std::shared_ptr<engine::Report> &report, QString &title)
{
    modErros::PassOn(u"frmMotorRelViewer"_s, u"PreviewReport()"_s, [&] {
        setWindowTitle(title);
        show();
        platform::setMousePointer(platform::MousePointer::ArrowHourglass);
        Report = report;
        relViewer->setReportSource(report);
        // When ViewReport returns false, the pointer is put back before closing, since close
        // deletes the window.
        if (!relViewer->ViewReport()) {
            // The user cancelled (parameters or layout): the window goes, with no message.
            platform::setMousePointer(platform::MousePointer::Default);
            close();
            return;
        }
        platform::setMousePointer(platform::MousePointer::Default);
    });
}

namespace
{

const QString kSizeKey = u"relatorio/tamanho"_s;
// A remembered size below this is no size a user chose to work in.
constexpr QSize kSmallestRemembered(320, 240);

} // namespace

void frmMotorRelViewer::readSettings()
{
    // A missing key gives an invalid QSize, and that is the only case that keeps the designed
    // size.
    const QSize saved = QSettings().value(kSizeKey).toSize();
    if (!saved.isValid())
        return; // never closed before: the designed size stands
    // The size is raised to at least 320 by 240, then cut to the primary screen's available area.
    // 3000 by 200 saved on a 1920 by 1040 area opens at 1920 by 240.
    QSize size = saved.expandedTo(kSmallestRemembered);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void frmMotorRelViewer::writeSettings() const
{
    if (isMaximized() || isMinimized() || isFullScreen())
        return; // the size to come back to is the one the user gave
    QSettings settings;
    settings.setValue(kSizeKey, size());
}

void frmMotorRelViewer::closeEvent(QCloseEvent *event)
{
    // Every close stores the size, including the one PreviewReport makes when the user cancels.
    writeSettings();
    QWidget::closeEvent(event);
}

void frmMotorRelViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMotorRelViewer::Form_Resize()
{
    modErros::Ignore([this] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
        const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
        // Move takes twips, 1440 per inch, so 800 pixels at 96 dpi become 12000. With no primary
        // screen, 96 dpi is assumed.
        relViewer->Move(0, 0, width() * 1440.0 / dpiX, height() * 1440.0 / dpiY);
    });
}
