/*
 * A top-level preview window that holds one report, hands it to a CRViewer child and keeps that
 * child sized to its own client area. PreviewReport shows the window before the report is viewed.
 * The window deletes itself on close, releasing the report it held.
 */
#include "frmCrystalRdcViewer.h"

#include "CRViewer.h"

#include "errors/modErros.h"
#include "platform/MousePointer.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE registers the report resources and cannot be used inside a namespace, so it sits
// in a free function. The constructor calls it before loading the window icon from them.
static void initReportResources()
{
    Q_INIT_RESOURCE(report);
}

frmCrystalRdcViewer::frmCrystalRdcViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    initReportResources();
    setObjectName(u"frmCrystalRdcViewer"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(u":/report/preview.svg"_s));
    resize(platform::twipsSize(11130, 6990));
    crViewer = new CRViewer(this);
    crViewer->setGeometry(platform::twipsRect(240, 240, 10620, 6495));
}

void frmCrystalRdcViewer::PreviewReport(std::shared_ptr<engine::Report> &report, QString &title)
{
    modErros::PassOn(u"frmCrystalRdcViewer"_s, u"PreviewReport()"_s, [&] {
        setWindowTitle(title);
        show();
        platform::setMousePointer(platform::MousePointer::ArrowHourglass);
        Report = report;
        crViewer->setReportSource(report);
        // When ViewReport returns false, the pointer is put back before closing, since close
        // deletes the window.
        if (!crViewer->ViewReport()) {
            // The user cancelled (parameters or layout): the window goes, with no message.
            platform::setMousePointer(platform::MousePointer::Default);
            close();
            return;
        }
        platform::setMousePointer(platform::MousePointer::Default);
    });
}

void frmCrystalRdcViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmCrystalRdcViewer::Form_Resize()
{
    modErros::Ignore([this] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
        const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
        // Move takes twips, 1440 per inch, so 800 pixels at 96 dpi become 12000. With no primary
        // screen, 96 dpi is assumed.
        crViewer->Move(0, 0, width() * 1440.0 / dpiX, height() * 1440.0 / dpiY);
    });
}
