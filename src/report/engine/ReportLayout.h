#pragma once

#include "PageStore.h"
#include "pages/Page.h"

#include <QDateTime>
#include <QList>

#include <memory>

namespace engine {

class Report;

// Lays a report out on pages: reads its data, then places its sections page by page.
// Where a formula uses the total page count the pages are counted first in a pass that
// places sections without drawing them.
class ReportLayout final
{
public:
    struct Result
    {
        std::unique_ptr<PageStore> pages;
        QList<pages::GroupEntry> groups;
    };

    static Result layOut(const Report &report, const QDateTime &printTime = QDateTime::currentDateTime());
};

} // namespace engine
