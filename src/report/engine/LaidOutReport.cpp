#include "LaidOutReport.h"

#include "PageStore.h"
#include "Report.h"
#include "ReportLayout.h"
#include "ReportRun.h"
#include "formula/Interruption.h"

#include <QDir>
#include <QFileInfo>

namespace engine
{

LaidOutReport::LaidOutReport(std::shared_ptr<Report> report, QObject *parent,
                             const std::function<bool(int percent)> &progress, Pages pages)
    : pages::PageSource(parent), m_report(std::move(report)), m_mode(pages)
{
    if (!m_report)
        raise(InvalidArgument, QStringLiteral("Nenhum relatório foi dado para visualizar."));
    if (m_mode != Pages::AtOnce)
        startInBackground(progress);
    else
        build(*m_report, progress);
}

LaidOutReport::LaidOutReport(const Report &report, std::nullptr_t)
{
    build(report);
}

LaidOutReport::~LaidOutReport()
{
    stop();
}

std::unique_ptr<LaidOutReport> LaidOutReport::layOut(const Report &report)
{
    return std::unique_ptr<LaidOutReport>(new LaidOutReport(report, nullptr));
}

void LaidOutReport::build(const Report &report, const std::function<bool(int percent)> &progress)
{
    const QDateTime now = QDateTime::currentDateTime();
    ReportLayout::Result result = ReportLayout::layOut(report, now, progress);
    m_pages = std::move(result.pages);
    m_printTime = now;
}

// The data is read here, where a failure can still be raised to the caller and a progress
// dialog can show; the pages are placed on the worker, which has its own Interruption scope
// so that stop() can end it at the next record or formula.
void LaidOutReport::startInBackground(const std::function<bool(int percent)> &progress)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (progress && !progress(0))
        Interruption::raiseCancelled();
    std::unique_ptr<ReportRun> run = ReportLayout::prepare(*m_report, now);
    // A streamed reader is a page or two behind the layout; the rest go to the page file.
    constexpr int kStreamedInMemory = 16;
    auto store = std::make_unique<PageStore>(ReportLayout::pageSize(*m_report),
                                             m_mode == Pages::Streamed ? kStreamedInMemory
                                                                       : PageStore::kKeptInMemory);
    store->onFinished([this](int pages) { announce(pages); });
    m_pages = std::move(store);
    m_run = std::move(run);
    m_printTime = now;
    m_stop = false;
    m_complete = false;
    m_sinceAnnounced.invalidate();
    m_error = ErrObject();
    m_failure.clear();
    m_worker = std::thread([this, now] {
        const Interruption scope(m_stop);
        QString failure;
        try {
            ReportLayout::paginate(*m_report, *m_run, *m_pages, now);
        } catch (const ErrRaised &raised) {
            if (raised.err().Number != Cancelled) {
                m_error = raised.err();
                failure = QStringLiteral("O relatório parou de ser paginado depois da página "
                                         "%1: %2")
                              .arg(m_pages->pageCount())
                              .arg(raised.err().Description);
            }
            m_pages->finish(); // what was laid out stays readable
        } catch (const std::exception &e) {
            failure = QStringLiteral("O relatório parou de ser paginado: %1")
                          .arg(QString::fromLocal8Bit(e.what()));
            m_error.Number = InvalidArgument;
            m_error.Description = failure;
            m_pages->finish();
        }
        m_failure = failure;
        {
            const std::lock_guard<std::mutex> lock(m_waitLock);
            m_complete = true;
        }
        m_arrived.notify_all();
        if (m_stop)
            return; // going away: no one to tell
        QMetaObject::invokeMethod(
            this,
            [this, failure] {
                emit pageCountChanged(pageCount());
                if (!failure.isEmpty())
                    emit sourceFailed(failure);
                emit finished();
            },
            Qt::QueuedConnection);
    });
}

// On the worker: the first page at once, then a few times a second, so that the viewer
// follows without being flooded.
void LaidOutReport::announce(int pages)
{
    {
        const std::lock_guard<std::mutex> lock(m_waitLock); // no waiter misses the page
    }
    m_arrived.notify_all();
    constexpr int kInterval = 250; // ms
    if (m_sinceAnnounced.isValid() && m_sinceAnnounced.elapsed() < kInterval)
        return;
    m_sinceAnnounced.start();
    QMetaObject::invokeMethod(
        this, [this, pages] { emit pageCountChanged(pages); }, Qt::QueuedConnection);
}

void LaidOutReport::stop()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void LaidOutReport::waitUntilComplete()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool LaidOutReport::hasPage(int index) const
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    while (index >= pageCount() && !m_complete) {
        m_arrived.wait_for(lock, std::chrono::milliseconds(50));
        if (Interruption::requested()) {
            lock.unlock();
            Interruption::raiseCancelled();
        }
    }
    return index < pageCount();
}

QString LaidOutReport::failure() const
{
    return m_complete ? m_failure : QString();
}

ErrObject LaidOutReport::error() const
{
    return m_complete ? m_error : ErrObject();
}

QList<pages::GroupEntry> LaidOutReport::groups() const
{
    return m_pages ? m_pages->groups() : QList<pages::GroupEntry>();
}

QStringList LaidOutReport::inputFiles() const
{
    if (!m_report)
        return {};
    // The definition and every database file it reads; server locations match no file.
    QStringList files{m_report->FileName()};
    const QDir folder = QFileInfo(m_report->FileName()).dir();
    for (const auto &table : m_report->Database().Tables())
        files << folder.filePath(table->Location());
    return files;
}

int LaidOutReport::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

QSizeF LaidOutReport::pageSize(int index) const
{
    Q_UNUSED(index)
    return m_pages->pageSize();
}

pages::Page LaidOutReport::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_pages->page(index);
}

QString LaidOutReport::pageText(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_pages->pageText(index);
}

void LaidOutReport::refresh()
{
    if (!m_report)
        return;
    if (m_mode != Pages::AtOnce) {
        stop();
        // Until the new data is read the old pages stay; a failure to read leaves them.
        std::unique_ptr<PageStore> previous = std::move(m_pages);
        try {
            startInBackground({});
        } catch (...) {
            m_pages = std::move(previous);
            throw;
        }
        emit reset();
        emit pageCountChanged(pageCount());
        return;
    }
    build(*m_report);
    emit reset();
    emit pageCountChanged(pageCount());
    emit finished();
}

} // namespace engine
