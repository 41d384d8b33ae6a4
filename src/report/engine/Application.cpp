#include "Application.h"

#include "Report.h"
#include "ReportLoader.h"

namespace engine {

std::shared_ptr<Report> Application::OpenReport(const QString &fileName, int openMethod)
{
    Q_UNUSED(openMethod)
    return ReportLoader::load(fileName);
}

} // namespace engine
