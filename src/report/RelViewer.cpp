#include "RelViewer.h"

#include "exports/ReportData.h"

#include "ParameterPrompt.h"

#include "report/engine/LaidOutReport.h"
#include "report/engine/Report.h"
#include "viewer/PageViewer.h"

#include "report/engine/EngineError.h"
#include "report/engine/formula/Interruption.h"

#include "errors/modErros.h"
#include "platform/MousePointer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

RelViewer::RelViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"RelViewer"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new viewer::PageViewer(this);
    layout->addWidget(m_viewer);
}

void RelViewer::setReportSource(std::shared_ptr<engine::Report> report)
{
    m_report = std::move(report);
}

bool RelViewer::ViewReport()
{
    if (!m_report) {
        m_viewer->setSource(nullptr);
        return true;
    }
    // The pages in view may still be coming, read from the report the prompt is about to
    // change: they are finished first.
    if (const std::shared_ptr<engine::LaidOutReport> laid = m_laid.lock()) {
        const platform::MousePointer previous = platform::mousePointer();
        platform::setMousePointer(platform::MousePointer::Hourglass);
        laid->waitUntilComplete();
        platform::setMousePointer(previous);
    }
    if (!parametros::perguntar(*m_report, window()))
        return false;
    m_viewer->setDocumentTitle(window()->windowTitle());

    // A long layout shows its progress after a moment and can be cancelled.
    QProgressDialog progress(u"Preparando o relatório..."_s, u"Cancelar"_s, 0, 100, window());
    progress.setWindowTitle(window()->windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(700);
    progress.setAutoClose(false);
    progress.setValue(0);
    // The events are processed here, not only when the share shown changes, so that the dialog
    // keeps painting and its "Cancelar" is heard. Until it shows, the user's input could reach
    // the window behind it, so only the rest is processed.
    const auto onProgress = [&progress](int percent) {
        progress.setValue(percent);
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !progress.wasCanceled();
    };
    // Between the layout's shares, while the data is read from a server or formulas run long,
    // the engine asks again with the share last shown.
    std::atomic<bool> cancelled{false};
    const engine::Interruption interruption(
        cancelled, [&] { return onProgress(std::max(progress.value(), 0)); });
    try {
        // The data is read under the progress dialog; the pages follow in the background, the
        // first one shown as soon as it is laid out.
        auto laid = std::make_shared<engine::LaidOutReport>(
            m_report, nullptr, onProgress, engine::LaidOutReport::Pages::InBackground);
        m_laid = laid;
        m_viewer->setSource(std::move(laid));
        // The data exports read the report's records themselves, without its pages.
        const std::shared_ptr<engine::Report> report = m_report;
        m_viewer->setDataRowsProvider([report] { return exports::reportData(*report); });
    } catch (const ErrRaised &raised) {
        if (raised.err().Number == engine::Cancelled)
            return false;
        throw;
    }
    return true;
}

void RelViewer::Move(double left, double top, double width, double height)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    const auto px = [](double twips, double dpi) {
        return static_cast<int>(std::lround(twips * dpi / 1440.0));
    };
    const int w = px(width, dpiX);
    const int h = px(height, dpiY);
    if (w < 0 || h < 0)
        modErros::RaiseOwn(modErros::InvalidCall);
    setGeometry(px(left, dpiX), px(top, dpiY), w, h);
}
