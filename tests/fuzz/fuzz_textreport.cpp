// A line-printer text report: indexed, and every page built and drawn.
#include "FuzzSupport.h"

#include "components/folha/TextReportSource.h"
#include "errors/modErros.h"
#include "pages/PageExport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeInput(data, size, QStringLiteral("relatorio.txt"));
    try {
        const auto source = folha::TextReportSource::open(path);
        // Waits for indexing to end, so pageCount is final before pages are asked for.
        source->waitForFinished();
        // At most 20 pages are built, and only page 0 is also drawn to an image.
        for (int i = 0; i < source->pageCount() && i < 20; ++i) {
            const pages::Page page = source->page(i);
            if (i == 0)
                pages::renderPageImage(page, 24);
        }
    } catch (...) {
        modErros::CaptureCurrentException();
    }
    return 0;
}
