#pragma once

#include "PageStore.h"
#include "pages/Page.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

namespace engine
{

class Report;
class ReportRun;

// Lays a report out on pages: reads its data, then places its sections page by page.
// Where a formula uses the total page count the pages are counted first in a pass that
// places sections without drawing them.
class ReportLayout final
{
public:
    struct Result {
        std::unique_ptr<PageStore> pages;
        QList<pages::GroupEntry> groups;
    };

    // Told the share of the work done, from 0 to 100, now and then; returning false stops
    // the layout with the engine's Cancelled error. The layout also stops for the
    // Interruption scopes of its thread.
    using Progress = std::function<bool(int percent)>;

    static Result layOut(const Report &report,
                         const QDateTime &printTime = QDateTime::currentDateTime(),
                         const Progress &progress = {});

    // The two steps of layOut(), for a caller that places the pages on another thread than
    // the one that read the data: the records read, selected, sorted and analysed...
    static std::unique_ptr<ReportRun> prepare(const Report &report, const QDateTime &printTime);
    // ...then placed on pages in `store`, each page readable once the next begins.
    static void paginate(const Report &report, ReportRun &run, PageStore &store,
                         const QDateTime &printTime, const Progress &progress = {});
    // The report's page size in points.
    static QSizeF pageSize(const Report &report);
};

} // namespace engine
