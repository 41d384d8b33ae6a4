/*
 * Wraps one text report's pages in a page viewer inside a main window that deletes itself on
 * close, and keeps the window's normal size across sessions under one settings key. The
 * constructor sizes the window from that key, else to two thirds of the primary screen's width and
 * nine tenths of its height; closeEvent writes the size back only when the window is neither
 * maximized nor minimized.
 */
#include "TextReportWindow.h"

#include "TextReportSource.h"
#include "viewer/PageViewer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace folha
{

TextReportWindow::TextReportWindow(std::shared_ptr<TextReportSource> source, const QString &title,
                                   QWidget *parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TextReportWindow"));
    // Computed before the move below leaves source empty; an empty title falls back to the
    // report's file name without its folder.
    const QString caption = title.isEmpty() ? QFileInfo(source->fileName()).fileName() : title;
    setWindowTitle(caption);

    m_viewer = new viewer::PageViewer(this);
    m_viewer->setObjectName(QStringLiteral("pageViewer"));
    m_viewer->setDocumentTitle(caption);
    m_viewer->setSource(std::move(source));
    setCentralWidget(m_viewer);

    // The size the user last gave such a window, else most of the screen.
    const QSettings settings;
    const QSize saved = settings.value(QStringLiteral("folha/tamanho")).toSize();
    if (saved.isValid()) {
        resize(saved);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(available.width() * 2 / 3, available.height() * 9 / 10);
    }
}

TextReportWindow::~TextReportWindow() = default;

void TextReportWindow::closeEvent(QCloseEvent *event)
{
    if (!isMaximized() && !isMinimized()) {
        QSettings settings;
        settings.setValue(QStringLiteral("folha/tamanho"), size());
    }
    QMainWindow::closeEvent(event);
}

} // namespace folha
