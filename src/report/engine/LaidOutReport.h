#pragma once

#include "pages/PageSource.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace engine
{

class PageStore;
class Report;

// A report laid out on pages, as the page viewer, the printer and PDF export show it.
class LaidOutReport final : public pages::PageSource
{
    Q_OBJECT
public:
    // Lays `report` out at once; raises the engine's errors (data, formulas, parameters).
    // `progress` hears the share done (0-100) now and then; returning false cancels the
    // layout with the engine's Cancelled error.
    explicit LaidOutReport(std::shared_ptr<Report> report, QObject *parent = nullptr,
                           const std::function<bool(int percent)> &progress = {});
    ~LaidOutReport() override;

    // Lays out a report that the caller keeps alive; such a result cannot refresh.
    static std::unique_ptr<LaidOutReport> layOut(const Report &report);

    int pageCount() const override;
    QSizeF pageSize(int index) const override;
    pages::Page page(int index) const override;
    QString pageText(int index) const override;
    QList<pages::GroupEntry> groups() const override { return m_groups; }
    QStringList inputFiles() const override;

    bool canRefresh() const override { return m_report != nullptr; }
    // Reads the data again and lays the pages out anew. On failure the earlier pages stay
    // and the engine error is raised (callers in event handlers must catch it).
    void refresh() override;

    QDateTime printTime() const { return m_printTime; }

private:
    LaidOutReport(const Report &report, std::nullptr_t);
    void build(const Report &report, const std::function<bool(int percent)> &progress = {});

    std::shared_ptr<Report> m_report;
    std::unique_ptr<PageStore> m_pages;
    QList<pages::GroupEntry> m_groups;
    QDateTime m_printTime;
};

} // namespace engine
