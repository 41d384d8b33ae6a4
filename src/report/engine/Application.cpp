/*
 * Loads a report file and hands it this application's printer prompt; the open method is ignored.
 */
#include "Application.h"

#include "Report.h"
#include "ReportLoader.h"

namespace engine
{

std::shared_ptr<Report> Application::OpenReport(const QString &fileName, int openMethod)
{
    Q_UNUSED(openMethod)
    std::shared_ptr<Report> report = ReportLoader::load(fileName);
    report->setPrinterPrompt(m_printerPrompt);
    return report;
}

} // namespace engine
