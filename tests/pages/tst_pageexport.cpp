/*
 * Checks page export, rendering and printing from the caller's side. MemorySource generates pages
 * of one text line each, and the tests hand them to writePdf, renderPageImage, printRange and
 * printPages. PDF output is judged by scanning its raw bytes for page objects, MediaBoxes and font
 * entries, images by counting dark pixels in chosen areas, and print ranges by the first and last
 * page indices they yield. Failures are checked through the result's state and its user-facing
 * messages, and every file goes into a temporary folder owned by the test object.
 */
#include "pages/PageExport.h"
#include "pages/PagePrinting.h"
#include "pages/PageSource.h"
#include "pages/TextMetrics.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Pages held in memory: each has one line of text near its top left.
class MemorySource final : public pages::PageSource
{
public:
    // Holds only the page sizes; each page's content is generated when page() is called.
    explicit MemorySource(QList<QSizeF> sizes) : m_sizes(std::move(sizes)) {}
    // Files reported as the pages' inputs; writePdf is expected to refuse to write onto any of
    // them.
    QStringList inputs;
    QStringList inputFiles() const override { return inputs; }
    // Returns a new object that the caller owns; the tests hold it in a unique_ptr.
    static MemorySource *a4(int count)
    {
        return new MemorySource(QList<QSizeF>(count, QSizeF(595, 842)));
    }

    int pageCount() const override { return int(m_sizes.size()); }
    QSizeF pageSize(int index) const override { return m_sizes.at(index); }
    pages::Page page(int index) const override
    {
        // The index becomes a 1-based page number in the text, and page.text is set to the same
        // string as the drawn item.
        pages::Page page;
        page.size = m_sizes.at(index);
        pages::DrawItem item;
        item.rect = QRectF(36, 36, 300, 24);
        item.text = QStringLiteral("Página %1 de Relatório").arg(index + 1);
        item.font = QFont(QStringLiteral("DejaVu Sans"));
        item.font.setPointSizeF(14);
        item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        page.items.push_back(item);
        page.text = item.text;
        return page;
    }

private:
    QList<QSizeF> m_sizes;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects of a PDF, not counting the page tree ("/Type /Pages").
int pdfPageCount(const QByteArray &pdf)
{
    // The look-ahead after Page keeps the page tree node out of the count.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(pageObject));
}

// Each page's size as its MediaBox gives it, rounded to whole points.
QList<QSize> mediaBoxes(const QByteArray &pdf)
{
    // Only boxes with origin 0 0 match. Sizes come back in file order, which the size test takes
    // to be page order, and are rounded, so 595.28 becomes 595.
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    QList<QSize> sizes;
    for (const QRegularExpressionMatch &match : box.globalMatch(QString::fromLatin1(pdf)))
        sizes.append(
            QSize(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble())));
    return sizes;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    // The bounds are inclusive: QRect's right and bottom are the last column and row inside it,
    // and the area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

} // namespace

class TestPageExport : public QObject
{
    Q_OBJECT

private slots:
    void writesEveryPageAtItsSize();
    void writesTextAsText();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failureLeavesNoFileAndSaysWhy();
    void refusesAnEmptySource();
    void neverWritesOverItsInputOrAFolder();
    void pngHasThePageShapeAndText_data();
    void pngHasThePageShapeAndText();
    void fractionalFontSizesKeepTheirWidth_data();
    void fractionalFontSizesKeepTheirWidth();
    void underlineStaysUnderItsText_data();
    void underlineStaysUnderItsText();
    void justifiedLineReachesBothEdges_data();
    void justifiedLineReachesBothEdges();
    void pngRefusesUnusableResolutions_data();
    void pngRefusesUnusableResolutions();
    void printRangeFollowsTheDialog_data();
    void printRangeFollowsTheDialog();
    void printsTheRangeToAPrinter();
    void printingCanBeCancelled();

private:
    // Output folder for every test, removed with the test object.
    QTemporaryDir m_dir;
};

// Default options are used, so any writer may take the file; only the page count and each page's
// MediaBox, in order, are checked.
void TestPageExport::writesEveryPageAtItsSize()
{
    MemorySource source({QSizeF(595, 842), QSizeF(842, 595), QSizeF(612, 792)});
    const QString path = m_dir.filePath(QStringLiteral("sizes.pdf"));
    QList<int> seen;
    const auto result = pages::writePdf(source, path, [&](int done, int total) {
        seen.append(done);
        // Returning false would cancel, so a wrong total fails the ok check.
        return total == 3;
    });
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.pagesWritten, 3);
    // Reported once per page, counting up.
    QCOMPARE(seen, QList<int>({1, 2, 3}));

    const QByteArray pdf = readAll(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(pdfPageCount(pdf), 3);
    QCOMPARE(mediaBoxes(pdf), QList<QSize>({QSize(595, 842), QSize(842, 595), QSize(612, 792)}));
}

void TestPageExport::writesTextAsText()
{
    // Two A4 pages of proportional text; the file must carry an embedded font program of either
    // kind.
    std::unique_ptr<MemorySource> source(MemorySource::a4(2));
    const QString path = m_dir.filePath(QStringLiteral("text.pdf"));
    QVERIFY(pages::writePdf(*source, path).ok());
    const QByteArray pdf = readAll(path);
    // An embedded font with a Unicode map is what makes the text selectable and findable.
    QVERIFY(pdf.contains("/FontFile2") || pdf.contains("/FontFile3"));
    QVERIFY(pdf.contains("/ToUnicode"));
    // Text pages stay small: a font subset and a few operators, not a picture of the page.
    QVERIFY2(pdf.size() < 100 * 1024, QByteArray::number(pdf.size()).constData());
}

void TestPageExport::cancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("olderFile");
    QTest::newRow("new file") << false;
    QTest::newRow("older file kept") << true;
}

void TestPageExport::cancelLeavesNoFile()
{
    QFETCH(bool, olderFile);
    std::unique_ptr<MemorySource> source(MemorySource::a4(10));
    // Each row gets its own file name.
    const QString path = m_dir.filePath(QStringLiteral("cancel-%1.pdf").arg(olderFile));
    if (olderFile) {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // The callback returns false once four pages are reported, so the write stops with four pages
    // done.
    const auto result = pages::writePdf(*source, path, [](int done, int) { return done < 4; });
    QVERIFY(result.cancelled());
    QCOMPARE(result.pagesWritten, 4);
    // Cancelling must not leave a partial file, nor disturb one already at the path.
    QCOMPARE(QFile::exists(path), olderFile);
    if (olderFile)
        QCOMPARE(readAll(path), QByteArray("older"));
    QCOMPARE(QDir(m_dir.path())
                 .entryList(QDir::Files)
                 .filter(QStringLiteral("cancel-%1").arg(olderFile))
                 .size(),
             olderFile ? 1 : 0); // no temporary file left behind either
}

void TestPageExport::failureLeavesNoFileAndSaysWhy()
{
    std::unique_ptr<MemorySource> source(MemorySource::a4(1));
    // The parent folder does not exist, so the file cannot be created.
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/out.pdf"));
    const auto result = pages::writePdf(*source, path);
    QVERIFY(result.failed());
    // The message starts with a fixed text and names the path with native separators.
    QVERIFY(result.error.startsWith(QStringLiteral("Não foi possível criar o arquivo")));
    QVERIFY(result.error.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
}

// The viewer's export meets the same guard as the renderer: the pages' own file, or a
// folder, is never replaced.
void TestPageExport::neverWritesOverItsInputOrAFolder()
{
    std::unique_ptr<MemorySource> source(MemorySource::a4(1));
    const QString input = m_dir.filePath(QStringLiteral("relatorio.txt"));
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("texto");
    }
    // Declaring the file as an input makes writing to it a refused overwrite.
    source->inputs = {input};
    auto result = pages::writePdf(*source, input);
    QVERIFY(result.failed());
    // The refusal names the input, and the file keeps its bytes.
    QVERIFY2(result.error.contains(QStringLiteral("entrada")), qPrintable(result.error));
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("texto"));

    // The target is the temporary folder itself; the error must mention a folder.
    result = pages::writePdf(*source, m_dir.path());
    QVERIFY(result.failed());
    QVERIFY2(result.error.contains(QStringLiteral("pasta")), qPrintable(result.error));
}

void TestPageExport::refusesAnEmptySource()
{
    // Zero pages must give a failure with a fixed message and create no file.
    MemorySource source({});
    const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
    const auto result = pages::writePdf(source, path);
    QVERIFY(result.failed());
    QCOMPARE(result.error, QStringLiteral("Não há páginas para exportar."));
    QVERIFY(!QFile::exists(path));
}

void TestPageExport::pngHasThePageShapeAndText_data()
{
    // Page sizes in points, each with a resolution; 1008 by 612 is the 132-column landscape shape.
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("dpi");
    QTest::newRow("A4 portrait 96 dpi") << QSizeF(595, 842) << 96.0;
    QTest::newRow("A4 landscape 150 dpi") << QSizeF(842, 595) << 150.0;
    QTest::newRow("132 columns 72 dpi") << QSizeF(1008, 612) << 72.0;
}

void TestPageExport::pngHasThePageShapeAndText()
{
    QFETCH(QSizeF, size);
    QFETCH(double, dpi);
    MemorySource source({size});
    const QImage image = pages::renderPageImage(source.page(0), dpi);
    QVERIFY(!image.isNull());
    const double scale = dpi / 72.0;
    // Pixel sizes are points times dpi/72, within one pixel for rounding: A4 portrait at 96 dpi is
    // 595 × 96/72 ≈ 793.3 pixels wide.
    QVERIFY(qAbs(image.width() - size.width() * scale) <= 1);
    QVERIFY(qAbs(image.height() - size.height() * scale) <= 1);
    // The image records its resolution in dots per meter: 96 dpi gives 96/0.0254 ≈ 3779.5, rounded
    // to 3780.
    QCOMPARE(image.dotsPerMeterX(), qRound(dpi / 0.0254));

    // The item's box in pixels; more than 20 dark pixels inside it means the text was drawn.
    const QRect textArea = QRectF(36 * scale, 36 * scale, 300 * scale, 24 * scale).toRect();
    QVERIFY(darkPixels(image, textArea) > 20);
    // Nothing drawn below the text line: the background is white.
    const QRect below(0, textArea.bottom() + 10, image.width(),
                      image.height() - textArea.bottom() - 10);
    QCOMPARE(darkPixels(image, below), 0);
    // The bottom-right corner is pure white.
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(255, 255, 255));

    const QString path = m_dir.filePath(QStringLiteral("page.png"));
    QVERIFY(image.save(path, "PNG"));
    // Reloading the saved PNG must give the same pixel size.
    QCOMPARE(QImage(path).size(), image.size());
}

void TestPageExport::fractionalFontSizesKeepTheirWidth_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<double>("stretch");
    QTest::newRow("9.5 pt") << 9.5 << 1.0;
    QTest::newRow("7.3 pt") << 7.3 << 1.0;
    QTest::newRow("10.6 pt double width") << 10.6 << 2.0;
}

// A line must be as wide as its font says at any resolution, or a 132-column line set in
// a fractional size overflows its page.
void TestPageExport::fractionalFontSizesKeepTheirWidth()
{
    QFETCH(double, pointSize);
    QFETCH(double, stretch);
    // Forty X's at a fractional size; the 900-point box is wide enough that nothing is clipped.
    const QString line = QStringLiteral("X").repeated(40);
    pages::DrawItem item;
    item.rect = QRectF(10, 10, 900, 30);
    item.text = line;
    item.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    item.font.setPointSizeF(pointSize);
    item.alignment = Qt::AlignLeft | Qt::AlignTop;
    item.stretchX = stretch;
    pages::Page page;
    page.size = QSizeF(1000, 60);
    page.items.push_back(item);

    // The true width, measured where whole pixels are far finer than a point.
    QImage fine(1, 1, QImage::Format_RGB32);
    // At 7200 dpi a pixel is a hundredth of a point, so rounding to whole pixels barely affects
    // the measurement; multiplying by 72/7200 turns pixels back into points.
    fine.setDotsPerMeterX(qRound(7200 / 0.0254));
    fine.setDotsPerMeterY(qRound(7200 / 0.0254));
    const double expected =
        QFontMetricsF(item.font, &fine).horizontalAdvance(line) * 72.0 / 7200 * stretch;
    // TextMetrics must agree with that width within 1%.
    QVERIFY(qAbs(pages::TextMetrics(item.font).advance(line) * stretch - expected) <
            expected * 0.01);

    const double dpi = 144;
    const QImage image = pages::renderPageImage(page, dpi);
    int right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = x;
    // There are two pixels per point at 144 dpi, less the box's left edge at 10 points: a last
    // dark pixel at column 500 means 240 points drawn.
    const double drawn = right / (dpi / 72.0) - 10;
    QVERIFY2(qAbs(drawn - expected) < expected * 0.02,
             qPrintable(QStringLiteral("drawn %1 pt, expected %2 pt").arg(drawn).arg(expected)));
}

void TestPageExport::justifiedLineReachesBothEdges_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("reachesRight");
    // Justified text must reach the right edge of its 400-point box; left-aligned text must not.
    QTest::newRow("justified") << int(Qt::AlignJustify) << true;
    QTest::newRow("left") << int(Qt::AlignLeft) << false;
}

// A justified line is widened at its spaces to the width of its box, wherever it is drawn.
void TestPageExport::justifiedLineReachesBothEdges()
{
    QFETCH(int, alignment);
    QFETCH(bool, reachesRight);
    pages::DrawItem item;
    item.rect = QRectF(10, 10, 400, 20);
    item.text = QStringLiteral("um dois três quatro");
    item.font = QFont(QStringLiteral("DejaVu Sans"));
    item.font.setPointSizeF(9);
    item.alignment = alignment | Qt::AlignVCenter;
    pages::Page page;
    page.size = QSizeF(420, 40);
    page.items.push_back(item);
    for (const double dpi : {72.0, 144.0}) {
        const QImage image = pages::renderPageImage(page, dpi);
        // The dark extent is taken over the whole image and turned back into points below.
        int left = image.width(), right = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        const double scale = dpi / 72.0;
        // The box starts at 10 points, so the first ink must fall within two points of it.
        QVERIFY(left / scale < 12);
        // The box's right edge is at 410 points; ink past 405 means the line was spread out to it.
        QCOMPARE(right / scale > 405, reachesRight);
        QVERIFY(right / scale <= 411); // never past the box
    }
}

void TestPageExport::underlineStaysUnderItsText_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("stretch");
    // Resolutions paired with stretches, including condensed and double width, since the underline
    // must follow scaled text.
    QTest::newRow("72 dpi") << 72.0 << 1.0;
    QTest::newRow("96 dpi") << 96.0 << 1.0;
    QTest::newRow("150 dpi condensed") << 150.0 << 0.6;
    QTest::newRow("200 dpi double width") << 200.0 << 2.0;
}

// A line printer's underlined heading, as the text-report reader lays it out, amid plain
// lines: its underline must be drawn under its own text and nowhere else on the page.
void TestPageExport::underlineStaysUnderItsText()
{
    QFETCH(double, dpi);
    QFETCH(double, stretch);
    pages::Page page;
    page.size = QSizeF(595, 842);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(10);
    const QString text = QStringLiteral("Data        Vendedor");
    // Each box is exactly as wide as the scaled text, so anything drawn past it overruns.
    const double width = pages::TextMetrics(font).advance(text) * stretch;
    QRectF underlined;
    for (int line = 0; line < 12; ++line) {
        pages::DrawItem item;
        item.rect = QRectF(40, 40 + line * 12, width, 12);
        item.text = text;
        item.font = font;
        item.alignment = Qt::AlignLeft | Qt::AlignTop;
        item.stretchX = stretch;
        item.underline = line == 3;
        if (item.underline)
            underlined = item.rect;
        page.items.push_back(item);
    }
    const QImage image = pages::renderPageImage(page, dpi);
    const double scale = dpi / 72.0;

    // Everything drawn lies within the text's columns: nothing runs on to the right.
    const int right = qCeil((40 + width) * scale) + 2;
    QCOMPARE(darkPixels(image, QRect(right, 0, image.width() - right, image.height())), 0);

    // The underline is a dark row across the underlined item's whole width, in its own line.
    const QRect own = QRectF(underlined.left() * scale, underlined.top() * scale,
                             underlined.width() * scale, underlined.height() * scale)
                          .toAlignedRect();
    bool found = false;
    for (int y = own.top(); y <= own.bottom() + 1 && !found; ++y)
        found = darkPixels(image, QRect(own.left() + 1, y, own.width() - 2, 1)) >= own.width() - 3;
    QVERIFY2(found, "no underline under the underlined line");
    // No plain line has such a row.
    for (int line = 0; line < 12; ++line) {
        if (line == 3 || line == 2)
            continue; // the line above may reach into the underline's row
        // Each plain line's own pixel rows, from its top to the row before the next line's top.
        const int top = qFloor((40 + line * 12) * scale);
        const int bottom = qFloor((40 + line * 12 + 12) * scale) - 1;
        for (int y = top; y <= bottom; ++y)
            QVERIFY2(darkPixels(image, QRect(own.left(), y, own.width(), 1)) < own.width() * 0.8,
                     qPrintable(QStringLiteral("a line struck through text line %1").arg(line)));
    }
}

void TestPageExport::pngRefusesUnusableResolutions_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("dpi");
    // Zero, negative, NaN and very large resolutions, plus a page with no area.
    QTest::newRow("zero dpi") << QSizeF(595, 842) << 0.0;
    QTest::newRow("negative dpi") << QSizeF(595, 842) << -96.0;
    QTest::newRow("not a number") << QSizeF(595, 842) << std::nan("");
    QTest::newRow("too large") << QSizeF(595, 842) << 100000.0;
    QTest::newRow("empty page") << QSizeF(0, 0) << 96.0;
}

void TestPageExport::pngRefusesUnusableResolutions()
{
    QFETCH(QSizeF, size);
    QFETCH(double, dpi);
    pages::Page page;
    page.size = size;
    // Each row must give a null image.
    QVERIFY(pages::renderPageImage(page, dpi).isNull());
}

void TestPageExport::printRangeFollowsTheDialog_data()
{
    // from and to are the dialog's 1-based page numbers; first and last are the expected 0-based
    // indices for ten pages with the current page at index 6. Pages 3 to 5 give 2 to 4, and 8 to
    // 40 is cut at index 9. 20 to 40 gives a first of 19 past a last of 9, an empty range, and all
    // pages gives 0 to 9 whatever from and to hold.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("all") << int(QPrinter::AllPages) << 0 << 0 << 0 << 9;
    QTest::newRow("from 3 to 5") << int(QPrinter::PageRange) << 3 << 5 << 2 << 4;
    QTest::newRow("past the end") << int(QPrinter::PageRange) << 8 << 40 << 7 << 9;
    QTest::newRow("wholly past the end") << int(QPrinter::PageRange) << 20 << 40 << 19 << 9;
    QTest::newRow("current page") << int(QPrinter::CurrentPage) << 0 << 0 << 6 << 6;
}

void TestPageExport::printRangeFollowsTheDialog()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    QPrinter printer;
    printer.setPrintRange(QPrinter::PrintRange(mode));
    printer.setFromTo(from, to);
    // Ten pages, with the current page at index 6.
    const pages::PageRange range = pages::printRange(printer, 10, 6);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
}

void TestPageExport::printsTheRangeToAPrinter()
{
    // Four pages, the second one landscape; the range {1, 2} prints indices 1 and 2.
    MemorySource source({QSizeF(595, 842), QSizeF(842, 595), QSizeF(595, 842), QSizeF(595, 842)});
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    const auto result = pages::printPages(source, printer, {1, 2});
    QVERIFY2(result.ok(), qPrintable(result.error));
    // When the printer makes copies itself, each page is sent once. Otherwise printPages sends
    // both copies, which doubles the pages written.
    const int copiesHere = printer.supportsMultipleCopies() ? 1 : 2;
    QCOMPARE(result.pagesWritten, 2 * copiesHere);
    const QByteArray pdf = readAll(path);
    QCOMPARE(pdfPageCount(pdf), 2 * copiesHere);
    QVERIFY(pdf.contains("/ToUnicode"));
}

void TestPageExport::printingCanBeCancelled()
{
    std::unique_ptr<MemorySource> source(MemorySource::a4(5));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("cancelled-print.pdf")));
    const auto result =
        pages::printPages(*source, printer, {0, 4}, [](int done, int) { return done < 2; });
    QVERIFY(result.cancelled());
    QCOMPARE(result.pagesWritten, 2);

    // A range that starts past the last index of a five-page source fails with a fixed message.
    const auto none = pages::printPages(*source, printer, {7, 9});
    QVERIFY(none.failed());
    QCOMPARE(none.error, QStringLiteral("Não há páginas para imprimir."));
}

QTEST_MAIN(TestPageExport)
#include "tst_pageexport.moc"
