#pragma once

#include "pages/PageSource.h"

#include <QDateTime>

#include <QElapsedTimer>

#include "errors/ErrObject.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine
{

class PageStore;
class Report;
class ReportRun;

// A report laid out on pages, as the page viewer, the printer and PDF export show it.
class LaidOutReport final : public pages::PageSource
{
    Q_OBJECT
public:
    // Lays `report` out at once; raises the engine's errors (data, formulas, parameters).
    // `progress` hears the share done (0-100) now and then; returning false cancels the
    // layout with the engine's Cancelled error.
    enum class Pages {
        AtOnce,       // every page is laid out before the constructor returns
        InBackground, // the data is read now; the pages follow on a thread of their own
        // As InBackground, for a reader that takes each page once, in order (a PDF written
        // as the pages come): only the last few pages stay in memory.
        Streamed
    };
    explicit LaidOutReport(std::shared_ptr<Report> report, QObject *parent = nullptr,
                           const std::function<bool(int percent)> &progress = {},
                           Pages pages = Pages::AtOnce);
    ~LaidOutReport() override;

    // Lays out a report that the caller keeps alive; such a result cannot refresh.
    static std::unique_ptr<LaidOutReport> layOut(const Report &report);

    // In the background, pageCount() grows as pages are finished, each growth announced with
    // pageCountChanged() (the first page at once, then a few times a second) and the end with
    // finished(). A failure on the way is announced with sourceFailed(); the pages laid out
    // until then stay. Destroying the source stops the work.
    int pageCount() const override;
    bool isComplete() const override { return m_complete.load(); }
    // Blocks until every page is laid out (for printing and exports).
    void waitUntilComplete() override;
    // Blocks until page `index` is laid out or the layout is over (the caller's Interruption
    // scope can stop the wait with the engine's Cancelled error).
    bool hasPage(int index) const override;
    QString failure() const override;
    // The engine's error that stopped the background layout (Number 0 when none did).
    ErrObject error() const;
    QSizeF pageSize(int index) const override;
    pages::Page page(int index) const override;
    QString pageText(int index) const override;
    QList<pages::GroupEntry> groups() const override;
    QStringList inputFiles() const override;

    bool canRefresh() const override { return m_report != nullptr; }
    // Reads the data again and lays the pages out anew. On failure the earlier pages stay
    // and the engine error is raised (callers in event handlers must catch it).
    void refresh() override;

    QDateTime printTime() const { return m_printTime; }

private:
    LaidOutReport(const Report &report, std::nullptr_t);
    void build(const Report &report, const std::function<bool(int percent)> &progress = {});
    void startInBackground(const std::function<bool(int percent)> &progress);
    void stop();
    void announce(int pages);

    std::shared_ptr<Report> m_report;
    Pages m_mode = Pages::AtOnce;
    std::unique_ptr<PageStore> m_pages;
    QDateTime m_printTime;
    std::unique_ptr<ReportRun> m_run; // the background layout's records
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_complete{true};
    QElapsedTimer m_sinceAnnounced; // on the worker
    ErrObject m_error;              // written by the worker before m_complete
    QString m_failure;
    mutable std::mutex m_waitLock;
    mutable std::condition_variable m_arrived;
};

} // namespace engine
