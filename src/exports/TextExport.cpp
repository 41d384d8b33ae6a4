/*
 * Writes a page source's text to a UTF-8 file one page at a time through OutputFile. It cancels
 * the output on a short write or a refused progress call, and commits it only after the last page.
 */
#include "TextExport.h"

#include "pages/OutputFile.h"
#include "pages/PageSource.h"

#include <QDir>
#include <QIODevice>

using namespace Qt::StringLiterals;

namespace exports
{

pages::ExportResult writeText(const pages::PageSource &source, const QString &path,
                              const pages::Progress &progress)
{
    if (source.pageCount() <= 0)
        return pages::ExportResult::failure(u"Não há páginas para exportar."_s);
    pages::OutputFile output(path);
    if (!output.open(source.inputFiles()))
        return pages::ExportResult::failure(output.errorString());
    QIODevice &device = output.device();
    int written = 0;
    // A source that reads on adds pages while this runs; they are written too.
    for (int i = 0; i < source.pageCount(); ++i) {
        QString text = source.pageText(i);
        // Each page that is not empty ends with a line break, and every page but the last is
        // followed by a form feed, so three pages give two form feeds.
        if (!text.endsWith(u'\n') && !text.isEmpty())
            text += u'\n';
        if (i + 1 < source.pageCount())
            text += u'\f';
        const QByteArray bytes = text.toUtf8();
        if (device.write(bytes) != bytes.size()) {
            output.cancel();
            return pages::ExportResult::failure(
                u"Não foi possível gravar o arquivo '%1'."_s.arg(QDir::toNativeSeparators(path)));
        }
        ++written;
        // Progress is asked after every page, and the result counts the pages written.
        if (progress && !progress(written, source.pageCount())) {
            output.cancel();
            return {pages::ExportResult::Status::Cancelled, QString(), written};
        }
    }
    if (!output.commit())
        return pages::ExportResult::failure(output.errorString());
    return {pages::ExportResult::Status::Ok, QString(), written};
}

} // namespace exports
