#include "RenderJob.h"

#include "components/folha/TextReportSource.h"
#include "report/engine/Application.h"
#include "report/engine/LaidOutReport.h"
#include "report/engine/ParameterFieldDefinition.h"
#include "report/engine/Report.h"

#include "errors/modErros.h"
#include "files/modFiles.h"
#include "pages/PageExport.h"
#include "pages/OutputFile.h"
#include "pages/PageSource.h"

#include "PngPages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Type = engine::ParameterFieldDefinition::ValueType;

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
        return QVariant(text == u"1"_s || text.compare(u"sim"_s, Qt::CaseInsensitive) == 0
                        || text.compare(u"true"_s, Qt::CaseInsensitive) == 0);
    case Type::String:
        break;
    }
    return text;
}

std::shared_ptr<pages::PageSource> reportPages(const RenderJob &job)
{
    const auto report = engine::Application().OpenReport(job.input);
    for (const auto &[name, value] : job.parameters) {
        const auto p = report->ParameterFields().GetItemByName(name);
        p->SetCurrentValue(typedValue(*p, value));
    }
    for (const auto &p : report->ParameterFields()) {
        if (!p->value().isValid())
            engine::raise(engine::MissingParameter,
                          u"O parâmetro '%1' não tem valor: informe --param %1=VALOR."_s.arg(p->Name()));
    }
    return std::make_shared<engine::LaidOutReport>(report);
}

std::shared_ptr<pages::PageSource> textPages(const RenderJob &job)
{
    auto source = folha::TextReportSource::open(job.input);
    source->waitForFinished();
    return source;
}

} // namespace

bool RenderJob::parse(const QStringList &arguments, RenderJob &job, QString &message)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if ((a == u"-o"_s || a == u"--output"_s) && hasValue) {
            job.pdfPath = arguments[++i];
        } else if (a == u"--png"_s && hasValue) {
            job.pngFolder = arguments[++i];
        } else if (a == u"--param"_s && hasValue) {
            const QString pair = arguments[++i];
            const qsizetype eq = pair.indexOf(u'=');
            if (eq <= 0) {
                message = u"Parâmetro mal formado: '%1' (use NOME=VALOR)."_s.arg(pair);
                return false;
            }
            job.parameters.append({pair.left(eq), pair.mid(eq + 1)});
        } else if (a.startsWith(u'-') && a.size() > 1) {
            message = u"Opção desconhecida ou incompleta: '%1'."_s.arg(a);
            return false;
        } else if (job.input.isEmpty()) {
            job.input = a;
        } else {
            message = u"Só um arquivo pode ser indicado; sobrou '%1'."_s.arg(a);
            return false;
        }
    }
    if (job.input.isEmpty() || job.pdfPath.isEmpty()) {
        message = u"Uso: zvprelo-render ARQUIVO -o SAIDA.pdf [--png PASTA] [--param NOME=VALOR]..."_s;
        return false;
    }
    return true;
}

int render(const RenderJob &job, QString &message)
{
    try {
        if (!modFiles::ArquivoExiste(job.input)) {
            message = u"O arquivo '"_s + QDir::toNativeSeparators(job.input) + u"' não existe."_s;
            return -1;
        }
        // Every output is checked before any work, so a refusal writes nothing.
        message = pages::outputRefusal(job.pdfPath, {job.input});
        if (message.isEmpty() && !job.pngFolder.isEmpty())
            message = PngPages::refusal(job.pngFolder, job.input);
        if (!message.isEmpty())
            return -1;

        const bool isReport = job.input.right(4).toLower() == u".rpt"_s;
        const std::shared_ptr<pages::PageSource> source = isReport ? reportPages(job) : textPages(job);

        // The pages' images are made aside first: the PDF is written only when they are, and
        // they take their place only when the PDF is.
        std::optional<PngPages> images;
        if (!job.pngFolder.isEmpty()) {
            images.emplace(job.pngFolder);
            if (!images->write(*source, message))
                return -1;
        }
        pages::PdfOptions options;
        options.title = QFileInfo(job.input).fileName();
        const pages::ExportResult written = pages::writePdf(*source, job.pdfPath, {}, options);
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
        message = Err.Description;
        return -1;
    }
}
