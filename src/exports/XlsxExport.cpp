/*
 * Builds .xlsx workbooks with libxlsxwriter in three ways. The first works from data rows and
 * writes one typed cell per value. The second works from laid-out pages and places each drawn text
 * into grid columns that all pages share. The third works from page text and writes one line per
 * row in a monospaced column. Each writer first checks the target with outputRefusal and builds
 * the book in a private temporary folder through Workbook. The book reaches the target only in
 * save, so a cancel or a failure before save never touches it.
 */
#include "XlsxExport.h"

#include "XlsxGrid.h"

#include "pages/OutputFile.h"
#include "pages/PageSource.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace exports
{

namespace
{

constexpr int kProgressEvery = 1000;
constexpr double kMaxWidth = 60;
// Row 0 holds the titles in writeXlsxData, so at most 1048575 data rows fit there.
constexpr lxw_row_t kMaxRows = 1048576; // what a worksheet holds

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every write failure shares this message, with any non-empty reason added in parentheses.
pages::ExportResult writeFailed(const QString &path, const QString &why = QString())
{
    QString message = u"Não foi possível gravar o arquivo '%1'."_s.arg(native(path));
    if (!why.isEmpty())
        message += u" ("_s + why + u')';
    return pages::ExportResult::failure(message);
}

// A workbook built in a private folder, then copied to its place in one piece.
class Workbook
{
public:
    // constant_memory makes the library stream each row to temporary files in the private folder,
    // so cells must be written row by row in increasing order, as the writers below do. If the
    // folder cannot be made, m_book stays null and sheet() answers null.
    Workbook()
    {
        m_file = m_folder.filePath(u"saida.xlsx"_s);
        const QByteArray name = QFile::encodeName(m_file);
        m_tmp = QFile::encodeName(m_folder.path());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmp.data();
        if (m_folder.isValid())
            m_book = workbook_new_opt(name.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book); // leaves only files in the private folder
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *book() const { return m_book; }

    lxw_worksheet *sheet(const QString &name)
    {
        return m_book ? workbook_add_worksheet(m_book, name.toUtf8().constData()) : nullptr;
    }

    // Closes the workbook and copies it to `path`; empty on success, else why not.
    QString save(const QString &path, const QStringList &inputs)
    {
        // Closing the book is what writes the file; m_book is cleared so the destructor does not
        // close it a second time, even after a failure here.
        const lxw_error closed = workbook_close(m_book);
        m_book = nullptr;
        if (closed != LXW_NO_ERROR)
            return QString::fromUtf8(lxw_strerror(closed));
        QFile built(m_file);
        pages::OutputFile output(path);
        // The reason given is the output's own, or the built file's when the output gave none.
        if (!built.open(QIODevice::ReadOnly) || !output.open(inputs))
            return output.errorString().isEmpty() ? built.errorString() : output.errorString();
        // Copies in 64 KiB pieces; a read error or a short write ends the copy with the output
        // device's error text.
        char buffer[1 << 16];
        while (!built.atEnd()) {
            const qint64 n = built.read(buffer, sizeof buffer);
            if (n < 0 || output.device().write(buffer, n) != n)
                return output.device().errorString();
        }
        if (!output.commit())
            return output.errorString();
        return QString();
    }

private:
    QTemporaryDir m_folder;
    QString m_file;
    QByteArray m_tmp;
    lxw_workbook *m_book = nullptr;
};

lxw_datetime excelDate(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds go into the seconds as a fraction, so 10:05:07.250 gives second 7.25.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

pages::ExportResult writeXlsxData(const DataRows &data, const QString &path,
                                  const pages::Progress &progress, const QStringList &inputs)
{
    // The target is checked before any work, so a refused path costs no pass over the data.
    const QString refusal = pages::outputRefusal(path, inputs);
    if (!refusal.isEmpty())
        return pages::ExportResult::failure(refusal);
    Workbook workbook;
    lxw_worksheet *sheet = workbook.sheet(u"Dados"_s);
    if (!sheet)
        return writeFailed(path);
    lxw_workbook *book = workbook.book();

    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format *currency = workbook_add_format(book);
    format_set_num_format(currency, "\"R$\" #,##0.00");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");

    const QList<DataColumn> columns = data.columns();
    // Every column starts 4 characters wide and grows to fit its title plus 2.
    std::vector<double> widths(std::size_t(columns.size()), 4);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), utf8(columns[c].title).constData(), title);
        widths[std::size_t(c)] =
            std::max<double>(widths[std::size_t(c)], columns[c].title.size() + 2);
    }

    lxw_row_t row = 0;
    bool cancelled = false, tooMany = false;
    const int total = data.rowCountHint();
    data.forEachRow([&](const QVariantList &values) {
        // Row 0 holds the titles, so the pass stops before a data row would reach kMaxRows; the
        // rows built so far are never saved and a failure is returned.
        if (row + 1 >= kMaxRows) {
            tooMany = true;
            return false;
        }
        ++row;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QVariant value = values.value(c);
            if (!value.isValid() || value.isNull())
                continue;
            const auto col = lxw_col_t(c);
            const DataColumn::Type type = columns[c].type;
            // Dates and booleans are chosen by the value's own type, whatever the column's type; a
            // date is written as midnight of that day.
            if (value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
                lxw_datetime d = excelDate(QDateTime(value.toDate(), QTime(0, 0)));
                worksheet_write_datetime(sheet, row, col, &d, date);
            } else if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
                lxw_datetime d = excelDate(value.toDateTime());
                worksheet_write_datetime(sheet, row, col, &d, dateTime);
            } else if (value.typeId() == QMetaType::Bool) {
                worksheet_write_boolean(sheet, row, col, value.toBool(), nullptr);
            } else if (type == DataColumn::Type::Currency || type == DataColumn::Type::Number) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok)
                    worksheet_write_number(sheet, row, col, number,
                                           type == DataColumn::Type::Currency ? currency : nullptr);
                else
                    worksheet_write_string(sheet, row, col, utf8(value.toString()).constData(),
                                           nullptr);
            } else {
                worksheet_write_string(sheet, row, col, utf8(value.toString()).constData(),
                                       nullptr);
            }
            // The width estimate uses the same text the CSV would hold, plus 5 for currency, whose
            // format adds "R$" and grouping, and plus 2 for every other type.
            const double width =
                brazilianText(value, type).size() + (type == DataColumn::Type::Currency ? 5 : 2);
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], width);
        }
        // Progress is asked every 1000 data rows; the title row is not counted.
        if (progress && row % kProgressEvery == 0 && !progress(int(row), total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    // A cancel returns before save, so nothing is copied to path.
    if (cancelled)
        return {pages::ExportResult::Status::Cancelled, QString(), int(row)};
    if (tooMany)
        return pages::ExportResult::failure(
            u"O relatório tem mais linhas do que cabem em uma planilha (%1)."_s.arg(kMaxRows - 1));
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], kMaxWidth),
                             nullptr);
    // Row 0 stays visible while scrolling, and the autofilter spans from the titles to the last
    // written row.
    worksheet_freeze_panes(sheet, 1, 0);
    if (!columns.isEmpty())
        worksheet_autofilter(sheet, 0, 0, row, lxw_col_t(columns.size() - 1));

    const QString why = workbook.save(path, inputs);
    if (!why.isEmpty())
        return writeFailed(path, why);
    if (progress)
        progress(int(row), int(row));
    return {pages::ExportResult::Status::Ok, QString(), int(row)};
}

namespace
{

// A laid-out number ("1.234,56", "-12", "R$ 3,50") as a number and its decimals.
bool brazilianNumber(const QString &text, double &value, int &decimals)
{
    // Accepts either thousands grouped with dots or plain digits, each with an optional comma and
    // decimals: "1.234,56" and "1234,5" match, but "1234.56" and "1.23" do not.
    static const QRegularExpression number(u"^-?\\d{1,3}(\\.\\d{3})*(,\\d+)?$|^-?\\d+(,\\d+)?$"_s);
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return false;
    QString plain = trimmed;
    // Dots can only be thousand separators here, so they are dropped, and the digits after the
    // comma give the decimals: "1.234,56" gives 1234.56 with 2 decimals.
    plain.remove(u'.');
    const qsizetype comma = plain.indexOf(u',');
    decimals = comma < 0 ? 0 : int(plain.size() - comma - 1);
    plain.replace(u',', u'.');
    bool ok = false;
    value = plain.toDouble(&ok);
    // A digit run too long for a double turns infinite and is refused.
    return ok && std::isfinite(value);
}

// One key per distinct look, so items that look alike share a single workbook format.
struct FormatKey {
    int pointSize;
    bool bold, italic, right, center;
    QRgb color;
    int decimals; // -1: text
    bool operator==(const FormatKey &) const = default;
};

size_t qHash(const FormatKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.pointSize, k.bold, k.italic, k.right, k.center, k.color, k.decimals);
}

class Formats
{
public:
    explicit Formats(lxw_workbook *book) : m_book(book) {}
    lxw_format *of(const pages::DrawItem &item, int decimals)
    {
        // The point size is kept doubled and rounded, so half points stay distinct in an int key;
        // 9.5 pt gives 19.
        const FormatKey key{qRound(item.font.pointSizeF() * 2),
                            item.font.bold(),
                            item.font.italic(),
                            bool(item.alignment & Qt::AlignRight),
                            bool(item.alignment & Qt::AlignHCenter),
                            item.color.rgb(),
                            decimals};
        // Each format is created once per key and then reused; the workbook owns every format it
        // hands out.
        if (lxw_format *found = m_formats.value(key))
            return found;
        lxw_format *format = workbook_add_format(m_book);
        if (key.pointSize > 0)
            format_set_font_size(format, key.pointSize / 2.0);
        if (key.bold)
            format_set_bold(format);
        if (key.italic)
            format_set_italic(format);
        if (key.right)
            format_set_align(format, LXW_ALIGN_RIGHT);
        else if (key.center)
            format_set_align(format, LXW_ALIGN_CENTER);
        // Only the RGB bits are kept, and alpha is dropped.
        format_set_font_color(format, lxw_color_t(key.color & 0xFFFFFF));
        if (decimals >= 0) {
            // Numeric cells keep the decimals they were printed with: 2 gives #,##0.00 and 0 gives
            // #,##0.
            const QByteArray pattern =
                "#,##0" + (decimals > 0 ? "." + QByteArray(decimals, '0') : QByteArray());
            format_set_num_format(format, pattern.constData());
        }
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook *m_book;
    QHash<FormatKey, lxw_format *> m_formats;
};

} // namespace

pages::ExportResult writeXlsxLayout(const pages::PageSource &source, const QString &path,
                                    const pages::Progress &progress)
{
    const int pageCount = source.pageCount();
    if (pageCount <= 0)
        return pages::ExportResult::failure(u"Não há páginas para exportar."_s);
    const QString refusal = pages::outputRefusal(path, source.inputFiles());
    if (!refusal.isEmpty())
        return pages::ExportResult::failure(refusal);

    // The columns come from every page, so that one column holds one field all along.
    XlsxGrid grid;
    // This first full pass only fixes the grid's columns; the second pass below writes the cells.
    for (int i = 0; i < pageCount; ++i)
        grid.addPage(source.page(i));
    grid.finish(source.pageSize(0).width());

    Workbook workbook;
    lxw_worksheet *sheet = workbook.sheet(u"Relatório"_s);
    if (!sheet)
        return writeFailed(path);
    Formats formats(workbook.book());
    for (int c = 0; c < grid.columnCount(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), grid.widthInCharacters(c), nullptr);

    lxw_row_t row = 0;
    std::vector<lxw_row_t> breaks;
    for (int i = 0; i < pageCount; ++i) {
        const pages::Page page = source.page(i);
        for (const GridRow &line : gridRows(page)) {
            if (row >= kMaxRows)
                return pages::ExportResult::failure(
                    u"O relatório tem mais linhas do que cabem em uma planilha (%1)."_s.arg(
                        kMaxRows));
            worksheet_set_row(sheet, row, std::max(line.height, 8.0), nullptr);
            int nextFree = 0;
            for (std::size_t k = 0; k < line.items.size(); ++k) {
                const pages::DrawItem &item = *line.items[k];
                // An item starts at the grid column of its left edge, but never in a column that
                // an earlier item on the line already took.
                const int first = std::max(grid.columnAt(item.rect.left()), nextFree);
                int last = std::max(first, grid.lastColumnBefore(item.rect.right()));
                // The item also ends before the next item's starting column, but never before its
                // own first column; a first of 2, an own end of 6 and a next item at 5 give a last
                // of 4.
                if (k + 1 < line.items.size())
                    last = std::min(
                        last, std::max(first, grid.columnAt(line.items[k + 1]->rect.left()) - 1));
                double number = 0;
                int decimals = 0;
                const bool numeric = brazilianNumber(item.text, number, decimals);
                lxw_format *format = formats.of(item, numeric ? decimals : -1);
                const QByteArray text = utf8(item.text.trimmed());
                // Items that span more than one column are merged. A numeric item's merged range
                // gets empty text, and the number then goes into its first cell.
                if (last > first)
                    worksheet_merge_range(sheet, row, lxw_col_t(first), row, lxw_col_t(last),
                                          numeric ? "" : text.constData(), format);
                if (numeric)
                    worksheet_write_number(sheet, row, lxw_col_t(first), number, format);
                else if (last == first)
                    worksheet_write_string(sheet, row, lxw_col_t(first), text.constData(), format);
                nextFree = last + 1;
            }
            ++row;
        }
        // A page break follows every page but the last.
        if (i + 1 < pageCount)
            breaks.push_back(row);
        // Progress counts pages, and a cancel returns the pages done so far without saving.
        if (progress && !progress(i + 1, pageCount))
            return {pages::ExportResult::Status::Cancelled, QString(), i + 1};
    }
    // Excel takes at most 1023 manual breaks.
    if (breaks.size() > 1023)
        breaks.resize(1023);
    // The list ends with 0, which the library reads as its end marker.
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(sheet, breaks.data());

    const QString why = workbook.save(path, source.inputFiles());
    if (!why.isEmpty())
        return writeFailed(path, why);
    return {pages::ExportResult::Status::Ok, QString(), pageCount};
}

pages::ExportResult writeXlsxLines(const pages::PageSource &source, const QString &path,
                                   const pages::Progress &progress)
{
    const int pageCount = source.pageCount();
    if (pageCount <= 0)
        return pages::ExportResult::failure(u"Não há páginas para exportar."_s);
    const QString refusal = pages::outputRefusal(path, source.inputFiles());
    if (!refusal.isEmpty())
        return pages::ExportResult::failure(refusal);
    Workbook workbook;
    lxw_worksheet *sheet = workbook.sheet(u"Relatório"_s);
    if (!sheet)
        return writeFailed(path);
    // One fixed-width font in column A keeps the printed columns of each line aligned.
    lxw_format *mono = workbook_add_format(workbook.book());
    format_set_font_name(mono, "Courier New");
    lxw_row_t row = 0;
    int widest = 10;
    std::vector<lxw_row_t> breaks;
    for (int i = 0; i < source.pageCount(); ++i) {
        // Every text line, empty ones included, takes one row, so the row numbers follow the
        // printed lines.
        for (const QString &line : source.pageText(i).split(u'\n')) {
            if (row >= kMaxRows)
                return pages::ExportResult::failure(
                    u"O relatório tem mais linhas do que cabem em uma planilha (%1)."_s.arg(
                        kMaxRows));
            if (!line.isEmpty())
                worksheet_write_string(sheet, row, 0, utf8(line).constData(), mono);
            widest = std::max(widest, int(line.size()));
            ++row;
        }
        // Breaks past 1023 are simply not added here, rather than trimmed at the end as in the
        // layout writer.
        if (i + 1 < source.pageCount() && breaks.size() < 1023)
            breaks.push_back(row);
        if (progress && !progress(i + 1, source.pageCount()))
            return {pages::ExportResult::Status::Cancelled, QString(), i + 1};
    }
    // Column A is as wide as the longest line plus 2, at least 12 and at most 255 characters.
    worksheet_set_column(sheet, 0, 0, std::min(widest + 2, 255), mono);
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(sheet, breaks.data());
    const QString why = workbook.save(path, source.inputFiles());
    if (!why.isEmpty())
        return writeFailed(path, why);
    return {pages::ExportResult::Status::Ok, QString(), source.pageCount()};
}

} // namespace exports
