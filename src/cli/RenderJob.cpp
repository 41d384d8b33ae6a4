#include "RenderJob.h"

#include "components/folha/TextReportSource.h"
#include "report/engine/Application.h"
#include "report/engine/EngineError.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/ParameterFieldDefinition.h"
#include "report/engine/Report.h"
#include "report/engine/formula/Interruption.h"

#include "errors/modErros.h"
#include "exports/CsvExport.h"
#include "exports/ReportData.h"
#include "exports/TextExport.h"
#include "exports/XlsxExport.h"
#include "files/modFiles.h"
#include "pages/OutputFile.h"
#include "pages/PageExport.h"
#include "pages/PagePrinting.h"
#include "pages/PageSource.h"

#include "PngPages.h"
#include "SelectedPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace
{

using Type = engine::ParameterFieldDefinition::ValueType;
using Stage = RenderProgress::Stage;

// A value typed on the command line, read the Brazilian way for the parameter's type.
QVariant typedValue(const engine::ParameterFieldDefinition &p, const QString &text)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    switch (p.ValueType_()) {
    case Type::Number:
    case Type::Currency: {
        bool ok = false;
        double n = brazil.toDouble(text, &ok);
        if (!ok)
            n = text.toDouble(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    // A text that is no date stays as typed, so the refusal can say what was typed.
    case Type::Date: {
        QDate d = QDate::fromString(text, u"dd/MM/yyyy"_s);
        if (!d.isValid())
            d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case Type::DateTime: {
        QDateTime d = QDateTime::fromString(text, u"dd/MM/yyyy HH:mm"_s);
        if (!d.isValid())
            d = QDateTime::fromString(text, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case Type::Boolean:
        return QVariant(text == u"1"_s || text.compare(u"sim"_s, Qt::CaseInsensitive) == 0 ||
                        text.compare(u"true"_s, Qt::CaseInsensitive) == 0);
    case Type::String: break;
    }
    return text;
}

std::shared_ptr<engine::Report> openReport(const RenderJob &job)
{
    const auto report = engine::Application().OpenReport(job.input);
    for (const auto &[name, value] : job.parameters) {
        const auto p = report->ParameterFields().GetItemByName(name);
        p->SetCurrentValue(typedValue(*p, value));
    }
    for (const auto &p : report->ParameterFields()) {
        if (!p->value().isValid())
            engine::raise(
                engine::MissingParameter,
                u"O parâmetro '%1' não tem valor: informe --param %1=VALOR."_s.arg(p->Name()));
    }
    return report;
}

// `streamed`: the pages are laid out on a thread of their own while the caller writes the
// ones finished (a PDF of every page); otherwise all of them are laid out first.
std::shared_ptr<engine::LaidOutReport> reportPages(const RenderJob &job,
                                                   const RenderProgress &progress, bool streamed)
{
    const auto report = openReport(job);
    std::function<bool(int)> onLayout;
    if (progress.layout)
        onLayout = [&progress](int percent) {
            progress.layout(percent);
            return true;
        };
    // In the background the layout tells only its start, while the data is read; the pages
    // written tell the rest.
    return std::make_shared<engine::LaidOutReport>(report, nullptr, onLayout,
                                                   streamed ? engine::LaidOutReport::Pages::Streamed
                                                            : engine::LaidOutReport::Pages::AtOnce);
}

std::shared_ptr<pages::PageSource> textPages(const RenderJob &job)
{
    auto source = folha::TextReportSource::open(job.input);
    source->waitForFinished();
    return source;
}

// The pages the job asked for; null with a message when none of them exists.
std::shared_ptr<SelectedPages> selectedPages(const std::shared_ptr<pages::PageSource> &source,
                                             const RenderJob &job, QString &message)
{
    const int count = source->pageCount();
    QList<int> indices = job.pages.indices(count);
    if (indices.isEmpty()) {
        message = job.pages.isEmpty()
                      ? u"O documento não tem páginas."_s
                      : u"O documento tem %1 %2; nenhuma delas está em --pages %3."_s.arg(
                            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(count),
                            count == 1 ? u"página"_s : u"páginas"_s, job.pages.text());
        return nullptr;
    }
    return std::make_shared<SelectedPages>(source, std::move(indices));
}

bool stopped(const RenderProgress &progress)
{
    return progress.stop && progress.stop->load();
}

// Pages written or printed are told to the caller; a stop cancels the writing.
pages::Progress reporter(const RenderProgress &progress, Stage stage)
{
    return [&progress, stage](int done, int total) {
        if (progress.pages)
            progress.pages(stage, done, total);
        return !stopped(progress);
    };
}

int printJob(const SelectedPages &source, const RenderJob &job, QString &message,
             const RenderProgress &progress)
{
    if (progress.beforePrinting)
        progress.beforePrinting();
    QPrinter printer(QPrinterInfo::printerInfo(job.print->printer), QPrinter::HighResolution);
    printer.setDocName(QFileInfo(job.input).fileName());
    printer.setCopyCount(job.print->copies);
    printer.setCollateCopies(true);
    const pages::ExportResult printed = pages::printPages(
        source, printer, {0, source.pageCount() - 1}, reporter(progress, Stage::Print));
    if (printed.cancelled())
        return kRenderStopped;
    if (!printed.ok()) {
        message = printed.error.isEmpty() ? u"A impressão falhou."_s : printed.error;
        return -1;
    }
    return source.pageCount();
}

QList<int> documentNumbers(const SelectedPages &source)
{
    QList<int> numbers;
    for (int i = 0; i < source.pageCount(); ++i)
        numbers.append(source.documentPageNumber(i));
    return numbers;
}

// The pages in the format the output asks for.
pages::ExportResult writeDocument(const pages::PageSource &source, const RenderJob &job,
                                  bool isReport, const pages::Progress &progress)
{
    switch (outputFormat(job.pdfPath)) {
    case OutputFormat::Text: return exports::writeText(source, job.pdfPath, progress);
    case OutputFormat::Xlsx:
        return isReport ? exports::writeXlsxLayout(source, job.pdfPath, progress)
                        : exports::writeXlsxLines(source, job.pdfPath, progress);
    case OutputFormat::Csv:
        return pages::ExportResult::failure(
            u"Um relatório em texto não tem colunas de dados para um CSV: use .txt ou .xlsx."_s);
    case OutputFormat::Pdf: break;
    }
    pages::PdfOptions options;
    options.title = QFileInfo(job.input).fileName();
    return pages::writePdf(source, job.pdfPath, progress, options);
}

} // namespace

OutputFormat outputFormat(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx"_s)
        return OutputFormat::Xlsx;
    if (suffix == u"csv"_s)
        return OutputFormat::Csv;
    if (suffix == u"txt"_s)
        return OutputFormat::Text;
    return OutputFormat::Pdf;
}

bool writesRows(const RenderJob &job)
{
    const OutputFormat format = outputFormat(job.pdfPath);
    return !job.print && job.input.right(4).toLower() == u".rpt"_s &&
           (format == OutputFormat::Csv || (format == OutputFormat::Xlsx && !job.xlsxLayout));
}

int render(const RenderJob &job, QString &message, const RenderProgress &progress)
{
    // The engine looks at the stop between records, in formulas and while a server is waited
    // for.
    std::atomic<bool> neverStops{false};
    const engine::Interruption interruption(progress.stop ? *progress.stop : neverStops);
    try {
        if (!modFiles::ArquivoExiste(job.input)) {
            message = u"O arquivo '"_s + QDir::toNativeSeparators(job.input) + u"' não existe."_s;
            return -1;
        }
        // Every output is checked before any work, so a refusal writes nothing.
        const QStringList inputs = QStringList{job.input} + job.otherInputs;
        if (!job.print)
            message = pages::outputRefusal(job.pdfPath, inputs);
        for (const QString &input : inputs) {
            if (message.isEmpty() && !job.pngFolder.isEmpty())
                message = PngPages::refusal(job.pngFolder, input);
        }
        if (!message.isEmpty())
            return -1;

        const bool isReport = job.input.right(4).toLower() == u".rpt"_s;
        // A report's data rows need no page layout.
        if (writesRows(job)) {
            const auto report = openReport(job); // the rows read it while they are written
            const auto data = exports::reportData(*report);
            const pages::Progress onRow = [&progress](int, int) { return !stopped(progress); };
            const pages::ExportResult written =
                outputFormat(job.pdfPath) == OutputFormat::Csv
                    ? exports::writeCsv(*data, job.pdfPath, onRow, inputs)
                    : exports::writeXlsxData(*data, job.pdfPath, onRow, inputs);
            if (written.cancelled())
                return kRenderStopped;
            if (!written.ok()) {
                message = written.error;
                return -1;
            }
            return written.pagesWritten;
        }
        // A report's PDF of all its pages is written as the pages are laid out; anything that
        // needs the page count first (a selection, images, printing) waits for the layout.
        const bool streamed = isReport && job.pages.isEmpty() && !job.print &&
                              job.pngFolder.isEmpty() &&
                              outputFormat(job.pdfPath) == OutputFormat::Pdf;
        if (streamed) {
            const auto laid = reportPages(job, progress, true);
            const pages::Progress told = reporter(progress, Stage::Pdf);
            const pages::Progress whileLaidOut = [&told, &laid](int done, int total) {
                return told(done, laid->isComplete() ? total : -total);
            };
            const pages::ExportResult written = writeDocument(*laid, job, isReport, whileLaidOut);
            if (written.cancelled())
                return kRenderStopped;
            if (laid->error().Number != 0) { // the engine's own message, as when laid out first
                message = laid->error().Description;
                return -1;
            }
            if (!written.ok()) {
                message = written.error;
                return -1;
            }
            return written.pagesWritten;
        }
        const std::shared_ptr<pages::PageSource> whole =
            isReport ? std::shared_ptr<pages::PageSource>(reportPages(job, progress, false))
                     : textPages(job);
        const std::shared_ptr<SelectedPages> source = selectedPages(whole, job, message);
        if (!source)
            return -1;
        if (job.print)
            return printJob(*source, job, message, progress);

        // The pages' images are made aside first: the PDF is written only when they are, and
        // they take their place only when the PDF is.
        std::optional<PngPages> images;
        if (!job.pngFolder.isEmpty()) {
            images.emplace(job.pngFolder);
            if (!images->write(*source, message, documentNumbers(*source),
                               reporter(progress, Stage::Images)))
                return stopped(progress) ? kRenderStopped : -1;
        }
        const pages::ExportResult written =
            writeDocument(*source, job, isReport, reporter(progress, Stage::Pdf));
        if (written.cancelled())
            return kRenderStopped;
        if (!written.ok()) {
            message = written.error;
            return -1;
        }
        if (images && !images->commit(message)) {
            if (pages::isRegularFile(job.pdfPath))
                QFile::remove(job.pdfPath);
            return -1;
        }
        return written.pagesWritten;
    } catch (...) {
        modErros::CaptureCurrentException();
        if (Err.Number == engine::Cancelled && stopped(progress))
            return kRenderStopped;
        message = Err.Description;
        return -1;
    }
}
