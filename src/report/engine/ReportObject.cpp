/*
 * Gives a subreport object's embedded report and its name, raising an InvalidArgument engine error
 * when the object holds none.
 */
#include "ReportObject.h"

#include "Report.h"

namespace engine
{

QString ReportObject::SubreportName() const
{
    return m_subreport ? m_subreport->Name() : QString();
}

std::shared_ptr<Report> ReportObject::OpenSubreport() const
{
    if (!m_subreport)
        raise(InvalidArgument, QStringLiteral("O objeto '%1' não é um sub-relatório.").arg(m_name));
    return m_subreport;
}

} // namespace engine
