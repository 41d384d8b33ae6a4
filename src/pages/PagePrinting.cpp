#include "PagePrinting.h"

#include "PagePainter.h"
#include "PageSource.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace pages
{

namespace
{

QPageLayout::Orientation orientationOf(const QSizeF &size)
{
    return size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The order the pages go out in, copies included.
QList<int> printOrder(PageRange range, int copies, bool collate)
{
    QList<int> order;
    order.reserve(range.count() * copies);
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            for (int page = range.first; page <= range.last; ++page)
                order.append(page);
    } else {
        for (int page = range.first; page <= range.last; ++page)
            for (int copy = 0; copy < copies; ++copy)
                order.append(page);
    }
    return order;
}

void paintFitted(QPainter &painter, const QPrinter &printer, const Page &page)
{
    const QRectF paper = printer.pageLayout().fullRectPoints();
    double scale = 1.0;
    if (page.size.width() > 0 && page.size.height() > 0) {
        scale =
            std::min({1.0, paper.width() / page.size.width(), paper.height() / page.size.height()});
    }
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.restore();
}

// Why a system printer cannot take the job now, or empty. Qt hands the finished document to
// the print system without reporting a refusal, so a stopped queue is caught here; it would
// keep the job and print nothing.
QString unusablePrinter(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return {};
    const QPrinterInfo info(printer);
    if (info.isNull())
        return QStringLiteral("A impressora '%1' não foi encontrada.").arg(printer.printerName());
    if (info.state() == QPrinter::Error)
        return QStringLiteral("A impressora '%1' está parada e não pode imprimir agora. "
                              "Reative-a ou escolha outra impressora.")
            .arg(printer.printerName());
    return {};
}

} // namespace

PageRange printRange(const QPrinter &printer, int pageCount, int currentPage)
{
    PageRange range{0, pageCount - 1};
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        range = {printer.fromPage() - 1, printer.toPage() - 1};
        if (printer.fromPage() <= 0) // the dialog leaves 0 when no range was typed
            range = {0, pageCount - 1};
        else if (printer.toPage() <= 0)
            range.last = pageCount - 1;
        break;
    case QPrinter::CurrentPage: range = {currentPage, currentPage}; break;
    case QPrinter::AllPages:
    case QPrinter::Selection: break;
    }
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, pageCount - 1);
    return range;
}

ExportResult printPages(const PageSource &source, QPrinter &printer, PageRange range,
                        const Progress &progress)
{
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, source.pageCount() - 1);
    if (range.isEmpty())
        return ExportResult::failure(QStringLiteral("Não há páginas para imprimir."));
    if (const QString why = unusablePrinter(printer); !why.isEmpty())
        return ExportResult::failure(why);

    // The printer's own copy count makes copies when the printer can; otherwise we do.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const QList<int> order = printOrder(range, copies, printer.collateCopies());

    printer.setFullPage(true); // page items are placed from the paper's edge
    printer.setResolution(72); // one device unit per point (see paintPage)
    printer.setPageOrientation(orientationOf(source.pageSize(order.first())));

    QPainter painter;
    if (!painter.begin(&printer))
        return ExportResult::failure(QStringLiteral("Não foi possível iniciar a impressão."));

    ExportResult result;
    for (int i = 0; i < order.size(); ++i) {
        if (i > 0) {
            printer.setPageOrientation(orientationOf(source.pageSize(order.at(i))));
            if (!printer.newPage()) {
                painter.end();
                return ExportResult::failure(QStringLiteral("A impressão foi interrompida."));
            }
        }
        paintFitted(painter, printer, source.page(order.at(i)));
        result.pagesWritten = i + 1;
        if (progress && !progress(i + 1, int(order.size()))) {
            printer.abort();
            result.status = ExportResult::Status::Cancelled;
            break;
        }
    }
    painter.end();
    return result;
}

} // namespace pages
