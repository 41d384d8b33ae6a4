// Time to the first page through the headless renderer's steps (not a test).
//   bench_render FILE [--whole]
// Takes the steps zvprelo-render takes for FILE (a ".rpt" report is opened and laid out, a
// text report is opened and indexed to its end) and writes the PDF with a progress call
// after each page. The renderer itself cannot say when its first page is done, as its file
// appears only whole, so this times the same calls from the inside: the moment the pages
// are known, the moment page 1 is in the PDF, and with --whole the last page. Without
// --whole it stops after page 1, which leaves no file. Figures go out as "metric" lines.
#include "components/folha/TextReportSource.h"
#include "errors/ErrObject.h"
#include "pages/PageExport.h"
#include "report/engine/Application.h"
#include "report/engine/LaidOutReport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace
{

void metric(double value, const char *unit, const char *description)
{
    std::printf("metric %.3f %s %s\n", value, unit, description);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString input;
    bool whole = false;
    for (const QString &a : app.arguments().mid(1)) {
        if (a == QLatin1String("--whole"))
            whole = true;
        else
            input = a;
    }
    if (input.isEmpty()) {
        std::fprintf(stderr, "usage: bench_render FILE [--whole]\n");
        return 2;
    }
    QTemporaryDir temp;
    try {
        QElapsedTimer timer;
        timer.start();
        std::shared_ptr<pages::PageSource> source;
        // The renderer's rule: ".rpt" in any case goes to the engine.
        if (input.right(4).toLower() == QLatin1String(".rpt")) {
            source =
                std::make_shared<engine::LaidOutReport>(engine::Application().OpenReport(input));
        } else {
            auto text = folha::TextReportSource::open(input);
            text->waitForFinished();
            source = text;
        }
        const double known = timer.nsecsElapsed() / 1e6;
        double firstPage = 0;
        pages::PdfOptions options;
        options.title = QFileInfo(input).fileName();
        const pages::ExportResult result = pages::writePdf(
            *source, temp.filePath(QStringLiteral("saida.pdf")),
            [&](int done, int) {
                if (done == 1)
                    firstPage = timer.nsecsElapsed() / 1e6;
                return whole;
            },
            options);
        const double end = timer.nsecsElapsed() / 1e6;
        if (result.failed()) {
            std::fprintf(stderr, "PDF failed: %s\n", qPrintable(result.error));
            return 1;
        }
        std::printf("%s: %d pages\n", qPrintable(QFileInfo(input).fileName()), source->pageCount());
        metric(source->pageCount(), "pages", "pages");
        metric(known, "ms", "renderer steps: all pages laid out or indexed");
        metric(firstPage, "ms", "renderer steps: first page written to the PDF");
        if (whole)
            metric(end, "ms", "renderer steps: last page written to the PDF");
    } catch (const ErrRaised &raised) {
        std::fprintf(stderr, "error %d: %s\n", int(raised.err().Number),
                     qPrintable(raised.err().Description));
        return 1;
    }
    return 0;
}
