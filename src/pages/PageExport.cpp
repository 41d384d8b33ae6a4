#include "PageExport.h"

#include "MonoPdfWriter.h"
#include "OutputFile.h"
#include "PagePainter.h"
#include "PagePdfWriter.h"
#include "PageSource.h"

#include <QDir>
#include <QFileDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <optional>

namespace pages
{

namespace
{

constexpr double kPointsPerInch = 72.0;
constexpr double kMetersPerInch = 0.0254;
// QPainter's raster engine works with 16-bit-safe sizes; beyond this an image is refused.
constexpr qint64 kMaxImageSide = 32767;
constexpr qint64 kMaxImagePixels = qint64(1) << 28;

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool resizeToZero(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    return file && file->resize(0);
}

QPageLayout layoutFor(const QSizeF &size)
{
    // A page without a usable size gets A4 rather than a degenerate PDF page.
    const QPageSize pageSize =
        size.width() > 0 && size.height() > 0
            ? QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch)
            : QPageSize(QPageSize::A4);
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

} // namespace

void setImageToPointUnits(QImage &image)
{
    const int dotsPerMeter = qRound(kPointsPerInch / kMetersPerInch);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QImage renderPageImage(const Page &page, double dpi)
{
    if (!(dpi > 0) || !std::isfinite(dpi) || page.size.width() <= 0 || page.size.height() <= 0)
        return {};
    const double scale = dpi / kPointsPerInch;
    const double width = std::ceil(page.size.width() * scale);
    const double height = std::ceil(page.size.height() * scale);
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > double(kMaxImagePixels))
        return {};

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    setImageToPointUnits(image); // fonts in points resolve against 72 dpi
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        paintPage(painter, page);
    }
    const int dotsPerMeter = qRound(dpi / kMetersPerInch);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

namespace
{

// Our own writers are many times faster than QPdfWriter: fixed-pitch text pages (text
// reports) go through MonoPdfWriter, other pages through PagePdfWriter. Pages come lazily,
// so each is checked as it comes; nullopt means one could not be drawn that way, and the
// file must be started over.
template <typename Writer>
std::optional<ExportResult> writeDirectly(const PageSource &source, QIODevice &device,
                                          const Progress &progress, const PdfOptions &options)
{
    Writer writer(device, options);
    ExportResult result;
    for (int index = 0; source.hasPage(index); ++index) {
        if (!writer.addPage(source.page(index), source.pageSize(index)))
            return std::nullopt;
        result.pagesWritten = index + 1;
        if (progress && !progress(index + 1, source.pageCount())) {
            result.status = ExportResult::Status::Cancelled;
            return result;
        }
    }
    writer.finish();
    return result;
}

ExportResult paintPdf(const PageSource &source, QIODevice &device, const Progress &progress,
                      const PdfOptions &options)
{
    QPdfWriter writer(&device);
    writer.setCreator(options.creator);
    writer.setTitle(options.title);
    // One device unit per point, so paintPage's points and font sizes hold as they stand.
    writer.setResolution(int(kPointsPerInch));
    writer.setPageLayout(layoutFor(source.pageSize(0)));

    QPainter painter;
    if (!painter.begin(&writer))
        return ExportResult::failure(QString());

    ExportResult result;
    for (int index = 0; source.hasPage(index); ++index) {
        if (index > 0) {
            writer.setPageLayout(layoutFor(source.pageSize(index)));
            writer.newPage();
        }
        paintPage(painter, source.page(index));
        result.pagesWritten = index + 1;
        if (progress && !progress(index + 1, source.pageCount())) {
            result.status = ExportResult::Status::Cancelled;
            break;
        }
    }
    painter.end();
    return result;
}

} // namespace

ExportResult writePdf(const PageSource &source, const QString &path, const Progress &progress,
                      const PdfOptions &options)
{
    if (!source.hasPage(0))
        return ExportResult::failure(source.failure().isEmpty()
                                         ? QStringLiteral("Não há páginas para exportar.")
                                         : source.failure());

    OutputFile output(path);
    if (!output.open(source.inputFiles()))
        return ExportResult::failure(output.errorString());
    QIODevice &file = output.device();

    const bool longDocument =
        !source.isComplete() || source.pageCount() >= options.fastPathMinPages;
    // Nothing of an attempt that gave up may stay in the file.
    const auto startOver = [&file] { return file.seek(0) && resizeToZero(file); };
    std::optional<ExportResult> written;
    if (longDocument)
        written = writeDirectly<MonoPdfWriter>(source, file, progress, options);
    if (!written && (!longDocument || startOver()))
        written = writeDirectly<PagePdfWriter>(source, file, progress, options);
    if (!written) {
        if (!startOver()) {
            output.cancel();
            return ExportResult::failure(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                    .arg(nativePath(path), file.errorString()));
        }
        written = paintPdf(source, file, progress, options);
    }
    const ExportResult result = *written;
    if (result.failed()) {
        output.cancel();
        return ExportResult::failure(
            QStringLiteral("Não foi possível gerar o PDF \"%1\".").arg(nativePath(path)));
    }
    if (result.cancelled()) {
        output.cancel();
        return result;
    }
    // A source that stopped on the way leaves no document with its last pages missing.
    if (!source.failure().isEmpty()) {
        output.cancel();
        return ExportResult::failure(source.failure());
    }
    if (!output.commit())
        return ExportResult::failure(output.errorString());
    return result;
}

} // namespace pages
