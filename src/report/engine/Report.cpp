#include "Report.h"

#include "LaidOutReport.h"
#include "pages/PagePainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace engine {

Report::Report()
    : m_sections(QStringLiteral("seções")), m_formulas(QStringLiteral("fórmulas")),
      m_parameters(QStringLiteral("parâmetros"))
{
}

std::shared_ptr<Report> Report::OpenSubreport(const QString &name) const
{
    for (const auto &sub : m_subreports) {
        if (sub->m_name == name)
            return sub;
    }
    raise(InvalidIndex, QStringLiteral("O relatório não tem um sub-relatório com o nome '%1'.").arg(name));
}

void Report::SelectPrinter(const QString &driver, const QString &device, const QString &port)
{
    m_printerDriver = driver;
    m_printerDevice = device;
    m_printerPort = port;
}

void Report::printTo(QPagedPaintDevice &device)
{
    const auto laidOut = LaidOutReport::layOut(*this);
    const int count = laidOut->pageCount();
    QPainter painter;
    for (int i = 0; i < count; ++i) {
        const pages::Page page = laidOut->page(i);
        const QPageSize size(page.size, QPageSize::Point, QString(), QPageSize::ExactMatch);
        device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        if (i == 0) {
            if (!painter.begin(&device))
                raise(PrintError, QStringLiteral("Não foi possível começar a impressão do relatório."));
        } else if (!device.newPage()) {
            raise(PrintError, QStringLiteral("Não foi possível passar para a página %1 na impressão.").arg(i + 1));
        }
        painter.save();
        const double scale = device.logicalDpiX() / 72.0;
        painter.scale(scale, device.logicalDpiY() / 72.0);
        pages::paintPage(painter, page);
        painter.restore();
    }
    if (painter.isActive() && !painter.end())
        raise(PrintError, QStringLiteral("A impressão do relatório não pôde ser concluída."));
}

void Report::PrintOut(bool promptUser)
{
    QPrinterInfo info;
    if (m_printerDevice.isEmpty()) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            raise(PrintError, QStringLiteral("Nenhuma impressora está disponível para imprimir o relatório."));
    } else {
        info = QPrinterInfo::printerInfo(m_printerDevice);
        if (info.isNull())
            raise(PrintError, QStringLiteral("A impressora '%1' não foi encontrada.").arg(m_printerDevice));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(m_title.isEmpty() ? m_fileName : m_title);
    if (promptUser) {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printTo(printer);
}

} // namespace engine
