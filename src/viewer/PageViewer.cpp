/*
 * Lays out a toolbar, a splitter with a group pane beside the page area, and a find bar, then
 * drives them from one shared page source. Page and zoom state live in the PageArea: this widget
 * forwards to it and re-enables its actions after each change. Signals from the source feed new
 * pages and groups into the area and pane while loading, and reload them on reset or failure.
 * Printing and every export first wait for all pages and keep their own reference to the source.
 * Zoom, group pane visibility and splitter sizes are read from QSettings once at construction and
 * written back on each change.
 */
#include "PageViewer.h"

#include "FindBar.h"
#include "GroupPane.h"
#include "JobFeedback.h"
#include "PageArea.h"
#include "ViewerDialogs.h"

#include "ViewerToolBar.h"
#include "errors/modErros.h"
#include "exports/CsvExport.h"
#include "exports/TextExport.h"
#include "exports/XlsxExport.h"
#include "pages/PageExport.h"
#include "pages/PagePrinting.h"
#include "pages/PageSource.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

// The toolbar pictures live in this static library; make sure the linker keeps them.
static void initResources()
{
    Q_INIT_RESOURCE(viewer);
}

namespace viewer
{

namespace
{

// Module name handed to modErros::Show, together with the method name, for each guarded job.
const QString kModulo = QStringLiteral("PageViewer");
// Default width of the group pane when no splitter state was saved; the page area then gets four
// times as much, 200 against 800.
constexpr int kGroupPaneWidth = 200;

// The zoom factor key is written only in Percent mode, so a fit mode leaves the last percentage
// stored.
const QString kZoomModeKey = QStringLiteral("viewer/zoomMode");
const QString kZoomFactorKey = QStringLiteral("viewer/zoomFactor");
const QString kGroupsKey = QStringLiteral("viewer/groupPaneVisible");
const QString kSplitterKey = QStringLiteral("viewer/groupPaneSplitter");

// FitWidth breaks out to the return after the switch, so any value outside the three cases is also
// saved as "fitWidth"; zoomModeFromName reads these names back.
QString zoomModeName(ZoomMode mode)
{
    switch (mode) {
    case ZoomMode::FitPage: return QStringLiteral("fitPage");
    case ZoomMode::Percent: return QStringLiteral("percent");
    case ZoomMode::FitWidth: break;
    }
    return QStringLiteral("fitWidth");
}

// Any name other than the two below, including one missing from the settings, opens the viewer
// fitted to width.
ZoomMode zoomModeFromName(const QString &name)
{
    if (name == QLatin1String("fitPage"))
        return ZoomMode::FitPage;
    if (name == QLatin1String("percent"))
        return ZoomMode::Percent;
    return ZoomMode::FitWidth;
}

// A file name made of the title, without the characters file systems refuse.
QString fileNameFor(const QString &title)
{
    QString name = title.simplified();
    // Static so the pattern is built once. It matches backslash, slash, colon, asterisk, question
    // mark, double quote, angle brackets and the vertical bar, e.g. "Vendas: 3/4" becomes "Vendas_
    // 3_4".
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(refused, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("relatorio") : name;
}

} // namespace

// The finder's callbacks read m_source and m_area only when they are called, not when they are
// made, so they work once the body below has created the area.
PageViewer::PageViewer(QWidget *parent)
    : QWidget(parent),
      m_finder({[this] { return pageCount(); },
                [this](int index) { return m_source ? m_source->pageText(index) : QString(); },
                [this](int index) { return int(m_area->hitsOn(index).size()); }})
{
    // Before createActions, whose icons are loaded from this resource.
    initResources();
    setObjectName(QStringLiteral("pageViewer"));
    // Comes before the toolbar and the find bar because both are given pointers to these actions.
    createActions();
    m_area = new PageArea(this);
    m_groupPane = new GroupPane(this);
    m_toolBar = new ViewerToolBar(m_actions, this);
    m_findBar = new FindBar(m_actions.findNext, m_actions.findPrevious, this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("viewerSplitter"));
    m_splitter->addWidget(m_groupPane);
    m_splitter->addWidget(m_area);
    // Index 1 is the page area: extra width from a resize goes to the pages while the group pane
    // keeps its width.
    m_splitter->setStretchFactor(1, 1);
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolBar);
    column->addWidget(m_splitter, 1);
    column->addWidget(m_findBar);
    setFocusProxy(m_area);
    m_area->setFocus(); // keys scroll and turn pages as soon as the window opens

    // readSettings comes after the connections and before updateGroupPane, which copies the
    // restored m_groupsWanted into the groups action with m_restoring raised, so that toggle is
    // not saved back as a user choice.
    connectActions();
    readSettings();
    updateGroupPane();
    updateActions();
}

PageViewer::~PageViewer() = default;

void PageViewer::createActions()
{
    // Each action is owned by this widget and added to it, which lets its shortcuts fire while
    // focus is inside this viewer.
    const auto make = [this](QAction *&slot, const char *name, const QString &text,
                             const QString &tip, const QList<QKeySequence> &keys,
                             const QIcon &icon) {
        slot = new QAction(icon, text, this);
        slot->setObjectName(QLatin1String(name));
        slot->setToolTip(tip);
        slot->setShortcuts(keys);
        slot->setShortcutContext(Qt::WidgetWithChildrenShortcut); // several viewers may be open
        addAction(slot);
    };
    // Our own pictures, not the desktop theme's: the viewer looks the same everywhere.
    const auto ours = [](const char *name) {
        // Loads ":/viewer/<name>.svg" from the resource registered by initResources.
        return QIcon(QStringLiteral(":/viewer/%1.svg").arg(QLatin1String(name)));
    };
    using Keys = QList<QKeySequence>;
    make(m_actions.firstPage, "firstPage", QStringLiteral("Primeira página"),
         QStringLiteral("Primeira página (Home)"),
         Keys{Qt::Key_Home, QKeySequence(Qt::CTRL | Qt::Key_Home)}, ours("first-page"));
    make(m_actions.previousPage, "previousPage", QStringLiteral("Página anterior"),
         QStringLiteral("Página anterior (Page Up)"), Keys{Qt::Key_PageUp}, ours("previous-page"));
    make(m_actions.nextPage, "nextPage", QStringLiteral("Próxima página"),
         QStringLiteral("Próxima página (Page Down)"), Keys{Qt::Key_PageDown}, ours("next-page"));
    make(m_actions.lastPage, "lastPage", QStringLiteral("Última página"),
         QStringLiteral("Última página (End)"),
         Keys{Qt::Key_End, QKeySequence(Qt::CTRL | Qt::Key_End)}, ours("last-page"));
    // Ctrl+= is accepted as well as the platform's standard zoom-in keys.
    make(m_actions.zoomIn, "zoomIn", QStringLiteral("Aumentar zoom"),
         QStringLiteral("Aumentar zoom (Ctrl++)"),
         Keys{QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, ours("zoom-in"));
    make(m_actions.zoomOut, "zoomOut", QStringLiteral("Diminuir zoom"),
         QStringLiteral("Diminuir zoom (Ctrl+−)"), Keys{QKeySequence::ZoomOut}, ours("zoom-out"));
    // Ctrl+2 and Ctrl+0 as in the common PDF readers.
    make(m_actions.fitWidth, "fitWidth", QStringLiteral("Ajustar à largura"),
         QStringLiteral("Ajustar à largura da janela (Ctrl+2)"),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_2)}, ours("fit-width"));
    make(m_actions.fitPage, "fitPage", QStringLiteral("Página inteira"),
         QStringLiteral("Mostrar a página inteira (Ctrl+0)"),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_0)}, ours("fit-page"));
    make(m_actions.find, "find", QStringLiteral("Localizar"),
         QStringLiteral("Localizar texto (Ctrl+F)"), Keys{QKeySequence::Find}, ours("find"));
    make(m_actions.findNext, "findNext", QStringLiteral("Próxima ocorrência"),
         QStringLiteral("Próxima ocorrência (F3)"), Keys{QKeySequence::FindNext},
         ours("find-next"));
    make(m_actions.findPrevious, "findPrevious", QStringLiteral("Ocorrência anterior"),
         QStringLiteral("Ocorrência anterior (Shift+F3)"), Keys{QKeySequence::FindPrevious},
         ours("find-previous"));
    make(m_actions.print, "print", QStringLiteral("Imprimir"), QStringLiteral("Imprimir (Ctrl+P)"),
         Keys{QKeySequence::Print}, ours("print"));
    make(m_actions.exportPdf, "exportPdf", QStringLiteral("Exportar para PDF"),
         QStringLiteral("Exportar para PDF (Ctrl+S)"), Keys{QKeySequence::Save},
         ours("export-pdf"));
    make(m_actions.refresh, "refresh", QStringLiteral("Atualizar"),
         QStringLiteral("Atualizar: ler os dados de novo (F5)"), Keys{QKeySequence::Refresh},
         ours("refresh"));
    make(m_actions.groups, "groups", QStringLiteral("Grupos"),
         QStringLiteral("Mostrar ou ocultar os grupos (F4)"), Keys{Qt::Key_F4}, ours("groups"));
    make(m_actions.goToPage, "goToPage", QStringLiteral("Ir para a página"),
         QStringLiteral("Ir para a página: digitar o número (Ctrl+G)"),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_G)}, QIcon());
    // The checks on fitWidth and fitPage are set by updateActions from the area's zoom mode.
    m_actions.groups->setCheckable(true);
    m_actions.fitWidth->setCheckable(true);
    m_actions.fitPage->setCheckable(true);
}

void PageViewer::connectActions()
{
    // These indexes are not bounded here; updateActions disables the four moves at the first and
    // last pages.
    connect(m_actions.firstPage, &QAction::triggered, this, [this] { setCurrentPage(0); });
    connect(m_actions.previousPage, &QAction::triggered, this,
            [this] { setCurrentPage(currentPage() - 1); });
    connect(m_actions.nextPage, &QAction::triggered, this,
            [this] { setCurrentPage(currentPage() + 1); });
    connect(m_actions.lastPage, &QAction::triggered, this,
            [this] { setCurrentPage(pageCount() - 1); });
    // Zooming by step always switches to Percent, starting from the factor the area currently
    // uses, including one a fit mode computed.
    connect(m_actions.zoomIn, &QAction::triggered, this,
            [this] { setZoom(ZoomMode::Percent, nextZoomStep(zoomFactor())); });
    connect(m_actions.zoomOut, &QAction::triggered, this,
            [this] { setZoom(ZoomMode::Percent, previousZoomStep(zoomFactor())); });
    connect(m_actions.fitWidth, &QAction::triggered, this, [this] { setZoom(ZoomMode::FitWidth); });
    connect(m_actions.fitPage, &QAction::triggered, this, [this] { setZoom(ZoomMode::FitPage); });
    connect(m_actions.find, &QAction::triggered, m_findBar, &FindBar::open);
    // With the bar shown or a text already searched, F3 searches the bar's text; otherwise it only
    // opens the bar. The void cast gives both branches of the conditional the same type.
    connect(m_actions.findNext, &QAction::triggered, this, [this] {
        m_findBar->isVisible() || !m_finder.text().isEmpty() ? void(findNext(m_findBar->text()))
                                                             : m_findBar->open();
    });
    connect(m_actions.findPrevious, &QAction::triggered, this, [this] {
        m_findBar->isVisible() || !m_finder.text().isEmpty() ? void(findPrevious(m_findBar->text()))
                                                             : m_findBar->open();
    });
    // Closing the bar drops the last hit, so the next search starts from the page on screen; -1,
    // -1 clears the highlight.
    connect(m_findBar, &FindBar::closed, this, [this] {
        m_finder.reset();
        m_area->setHighlight(QString(), -1, -1);
        m_area->setFocus();
    });
    connect(m_actions.print, &QAction::triggered, this, &PageViewer::print);
    connect(m_actions.exportPdf, &QAction::triggered, this, &PageViewer::exportPdf);
    connect(m_actions.refresh, &QAction::triggered, this, &PageViewer::refresh);
    // Skipped while m_restoring is raised, so the checks set by updateGroupPane do not overwrite
    // the user's stored choice.
    connect(m_actions.groups, &QAction::toggled, this, [this](bool shown) {
        if (m_restoring)
            return;
        m_groupsWanted = shown;
        updateGroupPane();
        writeSettings();
    });

    // Ctrl+G opens the toolbar's page box for editing; the typed number comes back through
    // pageRequested.
    connect(m_actions.goToPage, &QAction::triggered, m_toolBar, &ViewerToolBar::editPage);
    connect(m_toolBar, &ViewerToolBar::pageRequested, this, &PageViewer::setCurrentPage);
    connect(m_toolBar, &ViewerToolBar::zoomRequested, this, &PageViewer::setZoom);
    connect(m_groupPane, &GroupPane::pageRequested, this, &PageViewer::setCurrentPage);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { writeSettings(); });
    // steps is signed: e.g. -2 applies previousZoomStep twice to the current factor, and the area
    // then zooms to the result around the anchor point.
    connect(m_area, &PageArea::zoomStepRequested, this, [this](int steps, const QPoint &anchor) {
        double factor = zoomFactor();
        for (int step = 0; step < std::abs(steps); ++step)
            factor = steps > 0 ? nextZoomStep(factor) : previousZoomStep(factor);
        m_area->zoomAround(factor, anchor);
        writeSettings();
    });
    // The actions are brought up to date before the page change is passed on to listeners.
    connect(m_area, &PageArea::currentPageChanged, this, [this](int index) {
        updateActions();
        emit currentPageChanged(index);
    });
    connect(m_area, &PageArea::zoomChanged, this, [this] { updateActions(); });
}

void PageViewer::setSource(std::shared_ptr<pages::PageSource> source)
{
    // The old source may live on in a running print or export, so every connection it has to this
    // viewer is cut before it is replaced.
    if (m_source)
        m_source->disconnect(this);
    m_source = std::move(source);
    // The last hit and the highlight belong to the old pages; the searched text is kept.
    m_finder.reset();
    m_area->setHighlight(QString(), -1, -1);
    // The area gets a raw pointer; m_source keeps the object alive.
    m_area->setSource(m_source.get());
    if (m_source) {
        pages::PageSource *raw = m_source.get();
        // While loading, groups are re-read on each new batch of pages; once the source is
        // complete the finished handler below takes them.
        connect(raw, &pages::PageSource::pageCountChanged, this, [this] {
            m_area->takeNewPages();
            if (!m_source->isComplete())
                takeGroups(); // the tree follows the pages as they come
            updateActions();
        });
        connect(raw, &pages::PageSource::finished, this, [this] {
            m_area->takeNewPages();
            takeGroups();
            updateActions(); // the page box loses its "…"
        });
        connect(raw, &pages::PageSource::reset, this, &PageViewer::sourceReset);
        // Queued: the source may find out while a page is being painted.
        connect(raw, &pages::PageSource::sourceFailed, this, &PageViewer::sourceFailed,
                Qt::QueuedConnection);
    }
    // Also run for a null source: the group pane is emptied and the page actions are disabled.
    takeGroups();
    updateActions();
}

// A failure reloads the area and offers F5 only when the source reports that it can refresh.
void PageViewer::sourceFailed(const QString &message)
{
    m_area->reload(); // the pages it shows are no longer what the file holds
    updateActions();
    const QString offer = m_source && m_source->canRefresh()
                              ? QStringLiteral(" Pressione F5 para carregá-lo de novo.")
                              : QString();
    platform::MsgBox(message + offer, platform::MsgIcon::Exclamation);
}

// Runs on the source's reset signal and after every refresh: stale hits are dropped and pages and
// groups are re-read.
void PageViewer::sourceReset()
{
    m_finder.reset();
    m_area->reload();
    takeGroups();
    updateActions();
}

// Page and zoom state belong to the area; these methods forward to it.
int PageViewer::pageCount() const
{
    return m_area->pageCount();
}

int PageViewer::currentPage() const
{
    return m_area->currentPage();
}

void PageViewer::setCurrentPage(int index)
{
    m_area->setCurrentPage(index);
}

ZoomMode PageViewer::zoomMode() const
{
    return m_area->zoomMode();
}

double PageViewer::zoomFactor() const
{
    return m_area->zoomFactor();
}

// Settings are written on every call, so the next viewer opens with this zoom.
void PageViewer::setZoom(ZoomMode mode, double factor)
{
    m_area->setZoom(mode, factor);
    writeSettings();
}

bool PageViewer::findNext(const QString &text)
{
    return find(text, +1);
}

bool PageViewer::findPrevious(const QString &text)
{
    return find(text, -1);
}

bool PageViewer::find(const QString &text, int direction)
{
    if (m_finder.hit().page != currentPage())
        m_finder.reset(); // the user moved away: search on from where they are
    // The finder counts a page's hits through the area, which must place this text.
    m_area->setHighlight(text, -1, -1);
    // The empty optional is the fallback value, so a search that Swallow does not complete ends as
    // "not found".
    const auto hit = modErros::Swallow(
        [&] {
            return direction > 0 ? m_finder.next(text, currentPage())
                                 : m_finder.previous(text, currentPage());
        },
        std::optional<TextFinder::Hit>());
    // An empty text is never reported as not found, even though the finder returns no hit for it.
    m_findBar->showNotFound(!hit && !text.isEmpty());
    if (!hit) {
        m_area->setHighlight(QString(), -1, -1);
        return false;
    }
    // An index of -1 means the page's text holds the match but no hit could be placed, so the
    // viewer just turns to that page; otherwise it scrolls to the hit's bounds, e.g. index 2 of 3
    // hits.
    m_area->setHighlight(text, hit->page, hit->index);
    const QList<TextHit> hits = m_area->hitsOn(hit->page);
    if (hit->index >= 0 && hit->index < hits.size())
        m_area->showOnPage(hit->page, hits.at(hit->index).bounds());
    else
        m_area->setCurrentPage(hit->page);
    return true;
}

// Runs a local event loop while pages are still being produced, so other slots, setSource
// included, can run meanwhile.
bool PageViewer::waitForEveryPage()
{
    if (!m_source || m_source->isComplete())
        return true;
    // The local copy keeps this source alive and in use even if setSource swaps m_source during
    // the loop.
    const std::shared_ptr<pages::PageSource> source = m_source;
    bool cancelled = false;
    {
        JobFeedback job(QStringLiteral("Preparando as páginas…"), this);
        QProgressDialog *dialog = job.dialog();
        dialog->setValue(0); // starts its clock: it shows after a moment, with no steps to count
        // The timer polls every 50 ms for completion, cancel, and the count of pages ready.
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(50);
        bool inputLetIn = false;
        // On the first tick that finds the dialog visible, exit(1) leaves the input-blocking loop
        // so the second exec below can take user input.
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (source->isComplete()) {
                loop.quit();
            } else if (dialog->wasCanceled()) {
                cancelled = true;
                loop.quit();
            } else {
                const int ready = source->pageCount();
                // e.g. ready = 1 gives "1 página pronta" and ready = 7 gives "7 páginas prontas".
                dialog->setLabelText(ready == 1 ? QStringLiteral("Preparando as páginas…\n"
                                                                 "1 página pronta")
                                                : QStringLiteral("Preparando as páginas…\n"
                                                                 "%1 páginas prontas")
                                                      .arg(ready));
                if (!inputLetIn && dialog->isVisible()) {
                    inputLetIn = true;
                    loop.exit(1);
                }
            }
        });
        // The finished signal ends the wait without waiting for the next tick.
        connect(source.get(), &pages::PageSource::finished, &loop, &QEventLoop::quit);
        tick.start();
        // Until the dialog shows, input could reach the window behind it: only the rest is
        // handled. Once it shows (window-modal), its Cancel must be heard.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1)
            loop.exec();
    }
    if (cancelled)
        return false; // the pages go on coming; only the print or export is given up
    // The area takes the last pages only after the source's waitUntilComplete has returned.
    source->waitUntilComplete();
    m_area->takeNewPages();
    updateActions();
    return true;
}

// Does nothing without a source or pages; a cancelled wait or print dialog ends it without a
// message.
void PageViewer::print()
{
    if (!m_source || pageCount() == 0)
        return;
    const std::shared_ptr<pages::PageSource> source = m_source; // held while the job runs
    if (!waitForEveryPage())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title.isEmpty() ? QStringLiteral("Relatório") : m_title);
    // ViewerDialogs::current() is the set that a live ScopedViewerDialogs has installed, if any.
    if (!ViewerDialogs::current().askPrint(printer, pageCount(), currentPage(), this))
        return;
    const pages::PageRange range = pages::printRange(printer, pageCount(), currentPage());
    pages::ExportResult result;
    // The JobFeedback is scoped to the job, so its progress dialog is gone before any message box
    // appears.
    modErros::Show(kModulo, QStringLiteral("print()"), [&] {
        JobFeedback job(QStringLiteral("Imprimindo…"), this);
        result = pages::printPages(*source, printer, range, job.progress());
    });
    if (result.failed())
        platform::MsgBox(result.error, platform::MsgIcon::Exclamation);
}

// e.g. the title "Vendas/Março" gives "Vendas_Março.pdf" in the user's Documents folder.
QString PageViewer::suggestedPdfPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(fileNameFor(m_title) + QStringLiteral(".pdf"));
}

namespace
{

// These filter texts are also the type identifiers: exportTo compares against them, extensionOf
// reads them and the chosen one is stored in the settings.
const QString kTypePdf = QStringLiteral("Documento PDF (*.pdf)");
const QString kTypeData = QStringLiteral("Planilha, só os dados (*.xlsx)");
const QString kTypeLayout = QStringLiteral("Planilha, como as páginas (*.xlsx)");
const QString kTypeCsv = QStringLiteral("CSV, só os dados (*.csv)");
const QString kTypeLines = QStringLiteral("Planilha, uma linha do relatório por linha (*.xlsx)");
const QString kTypeText = QStringLiteral("Texto (*.txt)");

// Takes what follows the last "*." and drops the closing parenthesis, e.g. "Texto (*.txt)" gives
// "txt"; a type without "*." gives "pdf".
QString extensionOf(const QString &type)
{
    const qsizetype star = type.lastIndexOf(QStringLiteral("*."));
    return star < 0 ? QStringLiteral("pdf") : type.mid(star + 2).chopped(1);
}

} // namespace

// With a data provider, the data exports replace the line and text exports; PDF comes first in
// both lists.
QStringList PageViewer::exportTypes() const
{
    if (m_dataRows)
        return {kTypePdf, kTypeData, kTypeLayout, kTypeCsv};
    return {kTypePdf, kTypeLines, kTypeText};
}

// Offers every type from exportTypes, not only PDF, remembering the last type and folder.
void PageViewer::exportPdf()
{
    if (!m_source || pageCount() == 0)
        return;
    // The last choice and folder are offered again.
    QSettings settings;
    QString type = settings.value(QStringLiteral("exportar/tipo")).toString();
    const QStringList types = exportTypes();
    // A stored type that this viewer does not offer, such as a data type saved while a text report
    // was open, falls back to PDF.
    if (!types.contains(type))
        type = types.first();
    QString suggested = suggestedPdfPath();
    const QString folder = settings.value(QStringLiteral("exportar/pasta")).toString();
    // The saved folder is used only if it is still a directory.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        suggested = QDir(folder).filePath(QFileInfo(suggested).fileName());
    // Swaps the suggested extension for the type's, e.g. ".../Vendas.pdf" with the CSV type
    // becomes ".../Vendas.csv"; completeBaseName removes only the last suffix.
    suggested = QFileInfo(suggested).path() + u'/' + QFileInfo(suggested).completeBaseName() +
                u'.' + extensionOf(type);
    QString path = ViewerDialogs::current().askExportPath(suggested, types, type, this);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the one of the chosen type.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + extensionOf(type);
    // The type and folder are saved before writing, so they are remembered even when the export
    // fails.
    settings.setValue(QStringLiteral("exportar/tipo"), type);
    settings.setValue(QStringLiteral("exportar/pasta"), QFileInfo(path).absolutePath());
    // exportTo already shows its own error message.
    exportTo(path, type);
}

bool PageViewer::exportTo(const QString &path, const QString &type)
{
    if (!m_source)
        return false;
    // An empty type counts as PDF.
    if (type.isEmpty() || type == kTypePdf)
        return exportPdfTo(path);
    const std::shared_ptr<pages::PageSource> source = m_source;
    if (!waitForEveryPage())
        return false;
    // Starting as a failure with no message, an unmatched type, or a data type without a provider,
    // returns false without a message box.
    pages::ExportResult result = pages::ExportResult::failure(QString());
    modErros::Show(kModulo, QStringLiteral("exportTo()"), [&] {
        JobFeedback job(QStringLiteral("Exportando…"), this);
        if (type == kTypeLayout)
            result = exports::writeXlsxLayout(*source, path, job.progress());
        else if (type == kTypeLines)
            result = exports::writeXlsxLines(*source, path, job.progress());
        else if (type == kTypeText)
            result = exports::writeText(*source, path, job.progress());
        else if (m_dataRows && (type == kTypeData || type == kTypeCsv)) {
            // The provider is called anew for each export, and its rows live until the writer
            // returns; the source's input files go to the writer too.
            const std::unique_ptr<exports::DataRows> data = m_dataRows();
            result =
                type == kTypeCsv
                    ? exports::writeCsv(*data, path, job.progress(), source->inputFiles())
                    : exports::writeXlsxData(*data, path, job.progress(), source->inputFiles());
        }
    });
    // Failures without a message stay silent.
    if (result.failed() && !result.error.isEmpty())
        platform::MsgBox(result.error, platform::MsgIcon::Exclamation);
    return result.ok();
}

bool PageViewer::exportPdfTo(const QString &path)
{
    if (!m_source)
        return false;
    const std::shared_ptr<pages::PageSource> source = m_source;
    if (!waitForEveryPage())
        return false;
    pages::ExportResult result = pages::ExportResult::failure(QString());
    modErros::Show(kModulo, QStringLiteral("exportPdf()"), [&] {
        JobFeedback job(QStringLiteral("Exportando para PDF…"), this);
        pages::PdfOptions options;
        // The document title goes into the PDF's options.
        options.title = m_title;
        result = pages::writePdf(*source, path, job.progress(), options);
    });
    if (result.failed() && !result.error.isEmpty())
        platform::MsgBox(result.error, platform::MsgIcon::Exclamation);
    return result.ok();
}

// Only sources that report canRefresh are refreshed; the refresh runs inside a progress job
// guarded by modErros::Show.
void PageViewer::refresh()
{
    if (!m_source || !m_source->canRefresh())
        return;
    const std::shared_ptr<pages::PageSource> source = m_source;
    modErros::Show(kModulo, QStringLiteral("refresh()"), [&] {
        JobFeedback job(QStringLiteral("Atualizando…"), this);
        source->refresh();
    });
    sourceReset(); // also when the source forgot to announce it
}

// A failure while reading groups gives an empty list, which hides the pane and disables the groups
// action.
void PageViewer::takeGroups()
{
    const QList<pages::GroupEntry> groups =
        m_source ? modErros::Swallow([&] { return m_source->groups(); }, QList<pages::GroupEntry>())
                 : QList<pages::GroupEntry>();
    m_hasGroups = !groups.isEmpty();
    m_groupPane->setGroups(groups);
    updateGroupPane();
}

// The pane shows only when there are groups and the user wants them. std::exchange restores the
// earlier m_restoring, so a call made while it is raised leaves it raised.
void PageViewer::updateGroupPane()
{
    m_groupPane->setVisible(m_hasGroups && m_groupsWanted);
    const bool wasRestoring = std::exchange(m_restoring, true);
    m_actions.groups->setEnabled(m_hasGroups);
    m_actions.groups->setChecked(m_groupsWanted);
    m_restoring = wasRestoring;
}

// e.g. count 5 and current 4 disable next and last; count 0 disables moves, print, export and
// find.
void PageViewer::updateActions()
{
    const int count = pageCount();
    const int current = currentPage();
    const bool hasPages = count > 0;
    m_actions.firstPage->setEnabled(hasPages && current > 0);
    m_actions.previousPage->setEnabled(hasPages && current > 0);
    m_actions.nextPage->setEnabled(hasPages && current < count - 1);
    m_actions.lastPage->setEnabled(hasPages && current < count - 1);
    m_actions.print->setEnabled(hasPages);
    m_actions.exportPdf->setEnabled(hasPages);
    m_actions.find->setEnabled(hasPages);
    m_actions.refresh->setEnabled(m_source && m_source->canRefresh());
    // The 0.005 margin treats a factor within rounding of the limit as the limit.
    m_actions.zoomIn->setEnabled(zoomFactor() < kMaxZoom - 0.005);
    m_actions.zoomOut->setEnabled(zoomFactor() > kMinZoom + 0.005);
    m_actions.fitWidth->setChecked(zoomMode() == ZoomMode::FitWidth);
    m_actions.fitPage->setChecked(zoomMode() == ZoomMode::FitPage);
    // The third argument is true while the source is still loading.
    m_toolBar->showPage(current, count, m_source && !m_source->isComplete());
    m_toolBar->showZoom(zoomMode(), zoomFactor());
}

// A missing or non-positive stored factor becomes 1.0; saved splitter state that cannot be
// restored gives 200 and 800.
void PageViewer::readSettings()
{
    const QSettings settings;
    const ZoomMode mode = zoomModeFromName(settings.value(kZoomModeKey).toString());
    const double factor = settings.value(kZoomFactorKey, 1.0).toDouble();
    m_area->setZoom(mode, factor > 0 ? factor : 1.0);
    m_groupsWanted = settings.value(kGroupsKey, true).toBool();
    if (!m_splitter->restoreState(settings.value(kSplitterKey).toByteArray()))
        m_splitter->setSizes({kGroupPaneWidth, 4 * kGroupPaneWidth});
}

// Mode, factor (Percent only), pane choice and splitter state are all rewritten on each call.
void PageViewer::writeSettings() const
{
    QSettings settings;
    settings.setValue(kZoomModeKey, zoomModeName(zoomMode()));
    if (zoomMode() == ZoomMode::Percent)
        settings.setValue(kZoomFactorKey, zoomFactor());
    settings.setValue(kGroupsKey, m_groupsWanted);
    settings.setValue(kSplitterKey, m_splitter->saveState());
}

} // namespace viewer
