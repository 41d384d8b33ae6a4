/*
 * Writes DataRows to a semicolon-separated CSV through OutputFile, which keeps the file back until
 * commit. The byte order mark and the title line go first, then one line per row. A write failure
 * or a refused progress call stops the pass, cancels the output, and returns a failure or
 * Cancelled with the number of rows written so far.
 */
#include "CsvExport.h"

#include "pages/OutputFile.h"

#include <QDir>
#include <QIODevice>

using namespace Qt::StringLiterals;

namespace exports
{

namespace
{

constexpr int kProgressEvery = 1000;

bool writeLine(QIODevice &device, const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u';';
        line += csvField(fields[i]);
    }
    line += u"\r\n"_s;
    const QByteArray bytes = line.toUtf8();
    // A short write counts as a failure, and the row callback stops the pass on it.
    return device.write(bytes) == bytes.size();
}

} // namespace

QString csvField(const QString &text)
{
    // Quotes when the text holds a separator, a quote or a line break, or when it starts or ends
    // with a space; inner quotes are doubled, so say "hi" becomes "say ""hi""".
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ');
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

pages::ExportResult writeCsv(const DataRows &data, const QString &path,
                             const pages::Progress &progress, const QStringList &inputs)
{
    pages::OutputFile output(path);
    if (!output.open(inputs))
        return pages::ExportResult::failure(output.errorString());
    QIODevice &device = output.device();

    const QList<DataColumn> columns = data.columns();
    QStringList titles;
    for (const DataColumn &column : columns)
        titles << column.title;
    // These 3 bytes are the UTF-8 byte order mark; if they or the title line fail, the && below
    // keeps forEachRow from running at all.
    bool ok = device.write("\xEF\xBB\xBF", 3) == 3 && writeLine(device, titles);

    int rows = 0;
    const int total = data.rowCountHint();
    bool cancelled = false;
    const bool complete = ok && data.forEachRow([&](const QVariantList &row) {
        QStringList fields;
        for (qsizetype i = 0; i < columns.size(); ++i)
            fields << brazilianText(row.value(i), columns[i].type);
        if (!writeLine(device, fields)) {
            ok = false;
            return false;
        }
        ++rows;
        // Progress is asked every 1000 rows; a false answer at row 3000 of 5000 returns Cancelled
        // with 3000.
        if (progress && rows % kProgressEvery == 0 && !progress(rows, total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (cancelled) {
        output.cancel();
        return {pages::ExportResult::Status::Cancelled, QString(), rows};
    }
    if (!ok || !complete) {
        output.cancel();
        return pages::ExportResult::failure(
            u"Não foi possível gravar o arquivo '%1'."_s.arg(QDir::toNativeSeparators(path)));
    }
    if (!output.commit())
        return pages::ExportResult::failure(output.errorString());
    if (progress)
        progress(rows, rows);
    return {pages::ExportResult::Status::Ok, QString(), rows};
}

} // namespace exports
