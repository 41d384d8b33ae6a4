/*
 * Tests the export writers: CSV field quoting and files, XLSX from a typed table, from laid-out
 * pages and from a text report's lines, plain text, and the cancelled and failed cases. Workbooks
 * are checked by extracting single XML parts with the unzip tool and searching their text, so
 * unzip must be on the path. All files go into one temporary folder owned by the test object. Each
 * export returns an ExportResult whose ok, cancelled or failed state, pagesWritten and error text
 * are checked along with the content.
 */
#include "components/folha/TextReportSource.h"
#include "exports/CsvExport.h"
#include "exports/DataRows.h"
#include "exports/TextExport.h"
#include "exports/XlsxExport.h"
#include "pages/PageSource.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using exports::DataColumn;

namespace
{

// Returns an empty array when the file can't be opened, so a missing file fails the comparison
// instead of stopping the run.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One part of a workbook (it is a ZIP file).
QString part(const QString &xlsx, const QString &name)
{
    // unzip -p writes the named member to standard output. A missing part or tool leaves the
    // output empty, which xlsxData guards against by checking the sheet is not empty.
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, xlsx, name});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

int count(const QString &text, const QString &pattern)
{
    // The pattern is a regular expression; the patterns passed here contain no special characters.
    return int(text.count(QRegularExpression(pattern)));
}

// A sales table with the awkward values a CSV must survive.
exports::DataTable sales(int extraRows = 0)
{
    // One column of each type. The rows hold a separator inside text, embedded quotes, a line
    // break, a negative currency value, a fractional number, and null QVariants for empty cells.
    exports::DataTable table;
    table.cols = {{u"Vendedor"_s, DataColumn::Type::Text},
                  {u"Valor"_s, DataColumn::Type::Currency},
                  {u"Data"_s, DataColumn::Type::Date},
                  {u"Quantidade"_s, DataColumn::Type::Number},
                  {u"Pago"_s, DataColumn::Type::Boolean}};
    table.rows = {{u"Silva; Filhos"_s, 1234.5, QDate(2024, 3, 15), 3, true},
                  {u"Diz \"oi\""_s, -0.5, QDate(2024, 12, 31), 2.25, false},
                  {u"linha\nquebrada"_s, QVariant(), QVariant(), 1e6, QVariant()}};
    // Extra rows make the table large for the cancel test; their dates repeat every 300 days.
    for (int i = 0; i < extraRows; ++i)
        table.rows.append(
            {u"Vendedor %1"_s.arg(i), i * 1.5, QDate(2024, 1, 1).addDays(i % 300), i, i % 2 == 0});
    return table;
}

// Pages of a laid-out report: a title, then a name and a value on each line.
class LaidOutPages final : public pages::PageSource
{
public:
    int pageCount() const override { return 2; }
    QSizeF pageSize(int) const override { return QSizeF(595, 842); }
    pages::Page page(int index) const override
    {
        pages::Page page;
        page.size = QSizeF(595, 842);
        page.items.push_back(text(QRectF(40, 40, 300, 14), u"Vendas por região"_s, true));
        // Each page holds a title and three name and value lines, giving four rows per page and
        // eight in total. Region numbers run on across pages as index * 3 + line: 0-2 on page 0
        // and 3-5 on page 1, hence Região 5.
        for (int line = 0; line < 3; ++line) {
            const double top = 80 + line * 14;
            page.items.push_back(
                text(QRectF(40, top, 150, 12), u"Região %1"_s.arg(index * 3 + line), false));
            auto value = text(QRectF(300, top, 80, 12), u"1.234,5%1"_s.arg(line), false);
            value.alignment = Qt::AlignRight | Qt::AlignVCenter;
            page.items.push_back(value);
        }
        return page;
    }

private:
    static pages::DrawItem text(const QRectF &rect, const QString &text, bool bold)
    {
        pages::DrawItem item;
        item.rect = rect;
        item.text = text;
        item.font = QFont(u"DejaVu Sans"_s);
        item.font.setPointSizeF(bold ? 14 : 10);
        item.font.setBold(bold);
        item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return item;
    }
};

} // namespace

class TestExports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A field is quoted when it holds a semicolon, a quote, CR or LF, or starts with a blank;
    // inner quotes are doubled. Commas stay bare because the separator is a semicolon.
    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"Ana"_s << u"Ana"_s;
        QTest::newRow("separator") << u"a;b"_s << u"\"a;b\""_s;
        QTest::newRow("quotes") << u"diz \"oi\""_s << u"\"diz \"\"oi\"\"\""_s;
        QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s;
        QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s;
        QTest::newRow("comma is no separator here") << u"1,5"_s << u"1,5"_s;
        QTest::newRow("leading blank kept") << u" x"_s << u"\" x\""_s;
    }

    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(exports::csvField(text), field);
    }

    // Expects a UTF-8 byte order mark, CRLF row ends, and a decimal comma with two decimals for
    // currency. Dates are written as dd/MM/yyyy, booleans as Sim or Não, and null values as empty
    // fields. The line break stays inside quotes. pagesWritten counts the three data rows.
    void csvFile()
    {
        const QString path = m_dir.filePath(u"vendas.csv"_s);
        const pages::ExportResult result = exports::writeCsv(sales(), path);
        QVERIFY(result.ok());
        QCOMPARE(result.pagesWritten, 3);
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Vendedor;Valor;Data;Quantidade;Pago\r\n"
                                    "\"Silva; Filhos\";1234,50;15/03/2024;3;Sim\r\n"
                                    "\"Diz \"\"oi\"\"\";-0,50;31/12/2024;2,25;Não\r\n"
                                    "\"linha\nquebrada\";;;1000000;\r\n";
        QCOMPARE(readAll(path), expected);
    }

    void xlsxData()
    {
        const QString path = m_dir.filePath(u"vendas.xlsx"_s);
        const pages::ExportResult result = exports::writeXlsxData(sales(), path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.pagesWritten, 3);
        const QString sheet = part(path, u"xl/worksheets/sheet1.xml"_s);
        const QString styles = part(path, u"xl/styles.xml"_s);
        QVERIFY(!sheet.isEmpty());
        QCOMPARE(count(sheet, u"<row "_s), 4); // the titles and one row per data row
        QVERIFY(sheet.contains(u"Vendedor"_s) && sheet.contains(u"Silva; Filhos"_s));
        QVERIFY(sheet.contains(u"<v>1234.5</v>"_s)); // a number, not a text
        QVERIFY(sheet.contains(u"<v>45366</v>"_s));  // 15/03/2024 as a real date
        QVERIFY(sheet.contains(u"t=\"b\""_s));       // a boolean cell
        QVERIFY(sheet.contains(u"ySplit=\"1\""_s));  // the title row stays on screen
        // The filter spans the five columns and the title row plus three data rows.
        QVERIFY(sheet.contains(u"<autoFilter ref=\"A1:E4\""_s));
        QVERIFY(sheet.contains(u"<cols>"_s));
        QVERIFY(styles.contains(u"formatCode=\"&quot;R$&quot; #,##0.00\""_s));
        QVERIFY(styles.contains(u"formatCode=\"dd/mm/yyyy\""_s));
    }

    void xlsxLayout()
    {
        LaidOutPages source;
        const QString path = m_dir.filePath(u"leiaute.xlsx"_s);
        const pages::ExportResult result = exports::writeXlsxLayout(source, path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QString sheet = part(path, u"xl/worksheets/sheet1.xml"_s);
        QCOMPARE(count(sheet, u"<row "_s), 8); // four lines on each page
        QVERIFY(sheet.contains(u"Região 5"_s));
        QVERIFY(sheet.contains(u"<v>1234.52</v>"_s)); // laid-out numbers stay numbers
        QCOMPARE(count(sheet, u"<brk "_s), 1);        // a break between the pages
        QVERIFY(sheet.contains(u"<mergeCell "_s));    // the title spans the columns
        QVERIFY(part(path, u"xl/styles.xml"_s).contains(u"<b/>"_s));
    }

    // The report is read asynchronously from a CP1252 example; waitForFinished must come before
    // any export reads its pages.
    void textReportExports()
    {
        auto source = folha::TextReportSource::open(
            QString::fromUtf8(ZV_SOURCE_EXAMPLES_DIR "/vendas-cp1252.txt"));
        source->waitForFinished();
        const QString text = m_dir.filePath(u"vendas.txt"_s);
        QVERIFY(exports::writeText(*source, text).ok());
        const QString written = QString::fromUtf8(readAll(text));
        QVERIFY(written.contains(u"Antônio Ribeiro"_s));
        QVERIFY(written.contains(u"Relação de vendas"_s));
        // Pages in the text file are separated by form feeds, so there is one fewer than the page
        // count, and escape characters are left out.
        QCOMPARE(written.count(u'\f'), source->pageCount() - 1);
        QVERIFY(!written.contains(QChar(0x1B)));

        const QString xlsx = m_dir.filePath(u"vendas-linhas.xlsx"_s);
        QVERIFY(exports::writeXlsxLines(*source, xlsx).ok());
        const QString sheet = part(xlsx, u"xl/worksheets/sheet1.xml"_s);
        QVERIFY(sheet.contains(u"Antônio Ribeiro"_s));
        QCOMPARE(count(sheet, u"<brk "_s), source->pageCount() - 1);
    }

    // A cancelled export leaves nothing behind, whatever the format.
    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << u"cancelado.csv"_s;
        QTest::newRow("xlsx") << u"cancelado.xlsx"_s;
    }

    void cancelLeavesNoFile()
    {
        QFETCH(QString, name);
        const exports::DataTable table = sales(5000);
        const QString path = m_dir.filePath(name);
        // The callback receives the rows done and the total. With 5000 rows, the export is still
        // running when its answer changes at 2000.
        const auto stop = [](int done, int) { return done < 2000; };
        const pages::ExportResult result = name.endsWith(u".csv"_s)
                                               ? exports::writeCsv(table, path, stop)
                                               : exports::writeXlsxData(table, path, stop);
        QVERIFY(result.cancelled());
        QVERIFY(!QFile::exists(path));
    }

    // A missing parent folder, and the temporary folder itself (".") as the destination.
    void unwritableDestination_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << u"nao-existe/x.csv"_s;
        QTest::newRow("xlsx") << u"nao-existe/x.xlsx"_s;
        QTest::newRow("a folder") << u"."_s;
    }

    void unwritableDestination()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        const pages::ExportResult result = name.endsWith(u".csv"_s)
                                               ? exports::writeCsv(sales(), path)
                                               : exports::writeXlsxData(sales(), path);
        QVERIFY(result.failed());
        // The error text must name the destination in native form and fit on one line.
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
        QCOMPARE(result.error.count(u'\n'), 0);
    }
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
