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
};

} // namespace engine
