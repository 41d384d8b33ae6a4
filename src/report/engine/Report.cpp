/*
 * Opens embedded subreports by name and sends a report to a printer. SelectPrinter records the
 * device. PrintOut resolves that device to a QPrinterInfo, or to the system default when none was
 * chosen, and optionally lets the printer prompt adjust the printer or cancel. It then hands the
 * printer to print, which lays the report out and prints every page. PrintOut raises each failure
 * as PrintError, while print only returns it.
 */
#include "Report.h"

#include "pages/PagePrinting.h"

#include "LaidOutReport.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace engine
{

Report::Report()
    : m_sections(QStringLiteral("seções")), m_formulas(QStringLiteral("fórmulas")),
      m_parameters(QStringLiteral("parâmetros"))
{
}

std::shared_ptr<Report> Report::OpenSubreport(const QString &name) const
{
    // The search is linear and case-sensitive, and the first match wins, so a later subreport with
    // a duplicate name is never reached.
    for (const auto &sub : m_subreports) {
        if (sub->m_name == name)
            return sub;
    }
    raise(InvalidIndex,
          QStringLiteral("O relatório não tem um sub-relatório com o nome '%1'.").arg(name));
}

void Report::SelectPrinter(const QString &driver, const QString &device, const QString &port)
{
    m_printerDriver = driver;
    m_printerDevice = device;
    m_printerPort = port;
}

void Report::PrintOut(bool promptUser)
{
    QPrinterInfo info;
    if (m_printerDevice.isEmpty()) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            raise(PrintError,
                  QStringLiteral("Nenhuma impressora está disponível para imprimir o relatório."));
    } else {
        info = QPrinterInfo::printerInfo(m_printerDevice);
        if (info.isNull())
            raise(PrintError,
                  QStringLiteral("A impressora '%1' não foi encontrada.").arg(m_printerDevice));
    }
    // setFullPage puts the page origin at the paper's corner instead of the printable area's.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    // The print job is named after the title, or after the file name when the report has no title.
    printer.setDocName(m_title.isEmpty() ? m_fileName : m_title);
    if (promptUser) {
        // Nobody to confirm with: refuse rather than print what was to be confirmed.
        if (!m_printerPrompt)
            raise(PrintError, QStringLiteral("Não há como perguntar ao usuário em que impressora "
                                             "imprimir o relatório."));
        // A false return is the user's cancel: nothing is printed and nothing is raised.
        if (!m_printerPrompt(printer))
            return;
    }
    const pages::ExportResult result = print(printer);
    if (result.failed())
        raise(PrintError, result.error);
}

pages::ExportResult Report::print(QPrinter &printer)
{
    // The page printer sizes fonts for the printer's resolution and fits each page.
    const auto laidOut = LaidOutReport::layOut(*this);
    // Pages count from 0, so a 5-page layout prints the range 0 to 4.
    const pages::PageRange all{0, laidOut->pageCount() - 1};
    return pages::printPages(*laidOut, printer, all);
}

} // namespace engine
