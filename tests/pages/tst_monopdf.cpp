/*
 * Tests the PDF export's direct fixed-pitch writer against the general path through QPdfWriter.
 * Pages are built in memory from text and shape items and handed to writePdf through ListSource.
 * Each result is judged by scanning its raw bytes for the producer entry, subset font names, page
 * objects, MediaBoxes and the cross-reference table. When poppler's pdftotext and pdftoppm are
 * installed, the same page is written by both paths, and the extracted word boxes and rendered
 * pixels are compared; an extra item that only QPdfWriter draws forces the general path. Other
 * tests cover pages the direct writer must leave to the others, cancellation, and the page count
 * at which whole faces are embedded.
 */
#include "pages/PageExport.h"
#include "pages/PageSource.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Registers pages::Page with the meta-type system so QTest data rows can carry whole pages and
// QFETCH can read them back.
Q_DECLARE_METATYPE(pages::Page)

namespace
{

// Pages held as they are given.
class ListSource final : public pages::PageSource
{
public:
    explicit ListSource(std::vector<pages::Page> pages) : m_pages(std::move(pages)) {}

    int pageCount() const override { return int(m_pages.size()); }
    // The pages are indexed with at(), so an index outside 0 to pageCount()-1 throws
    // std::out_of_range rather than reading past the end.
    QSizeF pageSize(int index) const override { return m_pages.at(std::size_t(index)).size; }
    pages::Page page(int index) const override { return m_pages.at(std::size_t(index)); }

private:
    std::vector<pages::Page> m_pages;
};

QFont mono(double pointSize = 10, bool bold = false, bool italic = false)
{
    // Builds the fixed-pitch face that every direct-writer page here uses. The defaults give
    // 10-point regular upright text, and the size is set as a real number so fractional sizes such
    // as 9.5 are kept.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

pages::DrawItem text(const QRectF &rect, const QString &text, const QFont &font = mono(),
                     int alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Makes a text item and leaves kind at DrawItem's default. The default alignment puts the text
    // at the box's left edge, centred vertically.
    pages::DrawItem item;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.alignment = alignment;
    return item;
}

pages::DrawItem shape(pages::DrawItem::Kind kind, const QRectF &rect,
                      const QColor &color = Qt::black)
{
    // Makes a drawing item with no text. A horizontal or vertical line is given as a rect of zero
    // height or zero width.
    pages::DrawItem item;
    item.kind = kind;
    item.rect = rect;
    item.color = color;
    return item;
}

// A text report's page: lines of text, one of them bold, and a rule under the heading.
pages::Page reportPage(int number, QSizeF size = QSizeF(595, 842))
{
    // The default size is A4 portrait in points. The page number in the heading makes each page's
    // text differ, and the accented words need characters outside ASCII in the embedded fonts.
    pages::Page page;
    page.size = size;
    page.items.push_back(text(QRectF(36, 36, 400, 12),
                              QStringLiteral("Relatório de Vendas - página %1").arg(number),
                              mono(10, true)));
    page.items.push_back(shape(pages::DrawItem::Kind::Line, QRectF(36, 50, 400, 0)));
    page.items.push_back(text(QRectF(36, 60, 400, 12), QStringLiteral("Cliente São João")));
    page.items.push_back(text(QRectF(36, 72, 400, 12), QStringLiteral("Ação")));
    return page;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a write that produced no file
    // fails the later content checks instead of stopping the run.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Our own writers sign their files; QPdfWriter's carry Qt's name instead.
bool writtenDirectly(const QByteArray &pdf)
{
    // Looks for the writers' producer entry in the raw bytes; a file made through QPdfWriter lacks
    // it.
    return pdf.contains("/Producer (ZVPrelo)");
}

// The fixed-pitch writer embeds whole faces; the other one embeds subsets ("ABCDEF+Name").
bool writtenAsMonospaced(const QByteArray &pdf)
{
    // Subset fonts are named with six capital letters and a plus sign before the face's name.
    // Reading the bytes as Latin-1 maps each byte to one character, so binary font data cannot
    // break the search. A directly written file with such a name counts as not monospaced, which
    // shortDocumentsEmbedOnlyTheGlyphsUsed relies on.
    static const QRegularExpression subset(QStringLiteral("/BaseFont /[A-Z]{6}\\+"));
    return writtenDirectly(pdf) && !QString::fromLatin1(pdf).contains(subset);
}

int pdfPageCount(const QByteArray &pdf)
{
    // The negative look-ahead keeps the page tree's /Type /Pages out of the count, and the
    // optional whitespace accepts the type name with or without a space before it.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(pageObject));
}

// Every in-use entry of the cross-reference table points at its own object.
QString xrefProblem(const QByteArray &pdf)
{
    // Takes the last startxref, as a reader would. The 10 skipped bytes are the keyword and its
    // newline, so the offset is the text from there to the next newline.
    const qsizetype start = pdf.lastIndexOf("startxref\n");
    if (start < 0)
        return QStringLiteral("no startxref");
    const qint64 xref = pdf.mid(start + 10).split('\n').value(0).toLongLong();
    // Only a table with a single subsection that starts at object 0 is accepted.
    if (!pdf.mid(xref).startsWith("xref\n0 "))
        return QStringLiteral("startxref does not point at the table");
    // Searching from just past the "xref" line finds the end of the subsection header. The count
    // lies between the seven bytes of "xref", newline, "0 " and that newline, so a header line "0
    // 12" gives 12.
    const qsizetype header = pdf.indexOf('\n', xref + 5);
    const int count = pdf.mid(xref + 7, header - xref - 7).toInt();
    // At least two entries are needed, the free entry 0 and one object, and the trailer's /Size
    // must give the same count followed by a space.
    if (count < 2 || !pdf.contains("/Size " + QByteArray::number(count) + ' '))
        return QStringLiteral("size does not match the table");
    for (int number = 0; number < count; ++number) {
        // Each entry is exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a
        // space, the type letter at index 17, then a space and a newline.
        const QByteArray entry = pdf.mid(header + 1 + qsizetype(number) * 20, 20);
        if (entry.size() != 20 || !entry.endsWith(" \n"))
            return QStringLiteral("entry %1 is not 20 bytes").arg(number);
        // Free entries have no offset to check.
        if (entry.at(17) != 'n')
            continue;
        const qint64 offset = entry.left(10).toLongLong();
        // For example, an entry "0000000123 00000 n" for object 3 needs the bytes at offset 123 to
        // begin with "3 0 obj".
        if (!pdf.mid(offset).startsWith(QByteArray::number(number) + " 0 obj"))
            return QStringLiteral("object %1 is not at %2").arg(number).arg(offset);
    }
    return {};
}

QString tool(const char *name)
{
    // Returns an empty path when the program is not on the search path; the tests that need
    // poppler's tools skip in that case.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds. A run that does not finish in time or exits with a nonzero code
    // yields empty output, which callers then see as no text, no words or no image.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QStringList extractedLines(const QString &pdf)
{
    // Extracts only the first page in layout mode and writes to standard output. Each non-blank
    // line is then simplified, so the list compares directly with the drawn strings.
    const QByteArray out = run(tool("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                   QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty() && line != QStringLiteral("\f"))
            lines << line.simplified();
    return lines;
}

// One word as pdftotext reports it, with its box in page points.
struct Word {
    QString text;
    QRectF box;
};

// Words with their boxes in points, as poppler places them from the fonts' widths.
QList<Word> words(const QString &pdf)
{
    // pdftotext -bbox writes an HTML page with one word element per word. The expression takes the
    // four coordinates and the word's text exactly as written there; that is enough because both
    // sides of each comparison come from the same tool.
    const QByteArray out =
        run(tool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (const QRegularExpressionMatch &m : word.globalMatch(QString::fromUtf8(out)))
        found.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    return found;
}

QImage rendered(const QString &pdf, const QString &prefix)
{
    // At 144 dpi each point is two pixels. -singlefile drops the page number from the output name,
    // so the gray image lands at the prefix plus .pgm; if the tool fails no file is made and the
    // image is null.
    run(tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
                           QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

// An item the fixed-pitch writer leaves to the other writers and that draws nothing to see.
pages::DrawItem blankImage()
{
    // One white pixel in the page's corner: the image kind alone sends the page to the other
    // writers, while the render stays blank.
    pages::DrawItem item;
    item.kind = pages::DrawItem::Kind::Image;
    item.rect = QRectF(0, 0, 1, 1);
    item.image = QImage(1, 1, QImage::Format_RGB32);
    item.image.fill(Qt::white);
    return item;
}

// An item that only QPdfWriter draws (text Qt wraps) and that draws nothing to see.
pages::DrawItem onlyForQPdfWriter()
{
    // Appended to a copy of a page, this sends writePdf down the QPdfWriter path for an otherwise
    // identical drawing, which gives a reference to compare the direct writer with.
    return text(QRectF(0, 0, 1, 1), QStringLiteral(" "), mono(), Qt::AlignLeft | Qt::TextWordWrap);
}

// Pages that test the placement of text: alignments, sizes and stretches.
pages::Page placementPage()
{
    // Letter size. The items cover left, right and centred text, bottom and top placement in
    // 30-point boxes, fractional sizes (9.5, 11.176, 7.3 bold), double width and a condensed,
    // italic, right-aligned run.
    pages::Page page;
    page.size = QSizeF(612, 792);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    page.items.push_back(
        text(QRectF(40, 40, 500, 14), QStringLiteral("Esquerda 9,5 pt"), mono(9.5), left));
    page.items.push_back(text(QRectF(40, 60, 500, 14), QStringLiteral("Direita"), mono(10),
                              Qt::AlignRight | Qt::AlignVCenter));
    page.items.push_back(text(QRectF(40, 80, 500, 14), QStringLiteral("Centro"), mono(10),
                              Qt::AlignHCenter | Qt::AlignVCenter));
    page.items.push_back(text(QRectF(40, 100, 500, 30), QStringLiteral("Embaixo"), mono(11.176),
                              Qt::AlignLeft | Qt::AlignBottom));
    page.items.push_back(text(QRectF(40, 140, 500, 30), QStringLiteral("Topo"), mono(7.3, true),
                              Qt::AlignLeft | Qt::AlignTop));
    pages::DrawItem wide = text(QRectF(40, 180, 500, 14), QStringLiteral("Expandida"), mono(10));
    wide.stretchX = 2;
    page.items.push_back(wide);
    pages::DrawItem narrow =
        text(QRectF(40, 200, 300, 14), QStringLiteral("Condensada  132 colunas"),
             mono(10, false, true), Qt::AlignRight | Qt::AlignVCenter);
    narrow.stretchX = 0.6;
    page.items.push_back(narrow);
    return page;
}

// Lines, boxes, colours and underlines.
pages::Page drawingPage()
{
    // Covers a thin black horizontal rule, a 3-point blue vertical one, an outlined and filled
    // box, and a filled box with zero pen width. It also has underlined dark red text inside the
    // first box and text longer than its 60-point box, which both paths must cut off at the same
    // place.
    pages::Page page;
    page.size = QSizeF(400, 300);
    page.items.push_back(shape(pages::DrawItem::Kind::Line, QRectF(20, 20, 360, 0)));
    pages::DrawItem thick = shape(pages::DrawItem::Kind::Line, QRectF(20, 30, 0, 100), Qt::blue);
    thick.penWidth = 3;
    page.items.push_back(thick);
    pages::DrawItem box = shape(pages::DrawItem::Kind::Box, QRectF(60, 40, 200, 60), Qt::darkRed);
    box.fill = QColor(220, 220, 255);
    box.penWidth = 2;
    page.items.push_back(box);
    pages::DrawItem filled = shape(pages::DrawItem::Kind::Box, QRectF(280, 40, 80, 60));
    filled.fill = Qt::darkGreen;
    filled.penWidth = 0;
    page.items.push_back(filled);
    pages::DrawItem underlined =
        text(QRectF(70, 60, 180, 16), QStringLiteral("Sublinhado Ação"), mono(11, true));
    underlined.underline = true;
    underlined.color = Qt::darkRed;
    page.items.push_back(underlined);
    pages::DrawItem clipped = text(QRectF(20, 150, 60, 14), QStringLiteral("Cortado na caixa"),
                                   mono(10), Qt::AlignLeft | Qt::AlignVCenter);
    page.items.push_back(clipped);
    return page;
}

int darkPixels(const QImage &image)
{
    // Counts pixels darker than mid-gray over the whole image.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

int differentPixels(const QImage &a, const QImage &b)
{
    // Counts pixels whose gray levels differ by more than 96 of 255, so the faint shades at
    // antialiased edges mostly do not count. b must be at least as large as a, which the caller
    // checks by comparing sizes first.
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96 ? 1 : 0;
    return different;
}

// Options that let the fast writer take short test documents too.
pages::PdfOptions anyLength()
{
    pages::PdfOptions options;
    // With the threshold at zero, even a one-page document may take the direct writer. With
    // default options a three-page document comes out with subset fonts, as
    // shortDocumentsEmbedOnlyTheGlyphsUsed checks.
    options.fastPathMinPages = 0;
    return options;
}

} // namespace

// Each test writes into m_dir, a temporary folder that lives as long as the test object, so files
// from all rows sit side by side and need distinct names.
class TestMonoPdf : public QObject
{
    Q_OBJECT

private slots:
    void writesMonospacedPagesDirectly();
    void textLayerHasTheDrawnText_data();
    void textLayerHasTheDrawnText();
    void placesTextAsThePainterDoes();
    void drawsAsThePainterDoes_data();
    void drawsAsThePainterDoes();
    void otherPagesAreLeftToTheOtherWriters_data();
    void otherPagesAreLeftToTheOtherWriters();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void shortDocumentsEmbedOnlyTheGlyphsUsed();

private:
    QString write(const std::vector<pages::Page> &pages, const QString &name)
    {
        // Uses no progress callback and anyLength's options. Any result other than ok gives an
        // empty path, which makes the callers' later checks fail.
        ListSource source(pages);
        const QString path = m_dir.filePath(name);
        const pages::ExportResult result = pages::writePdf(source, path, {}, anyLength());
        return result.ok() ? path : QString();
    }

    QTemporaryDir m_dir;
};

// Writes two report pages, one portrait and one landscape, plus an empty 1008 by 612 page, then
// checks the file's structure byte by byte.
void TestMonoPdf::writesMonospacedPagesDirectly()
{
    pages::Page empty;
    empty.size = QSizeF(1008, 612);
    ListSource source({reportPage(1), reportPage(2, QSizeF(842, 595)), empty});
    const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
    QList<int> seen;
    pages::PdfOptions options = anyLength();
    options.title = QStringLiteral("Relatório");
    const auto result = pages::writePdf(
        source, path,
        [&](int done, int total) {
            seen.append(done);
            // Returning false would cancel. The callback stays true only while the writer reports
            // three pages in all, so a wrong total fails the ok check.
            return total == 3;
        },
        options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.pagesWritten, 3);
    // One call per page after it is written, counting up from 1.
    QCOMPARE(seen, QList<int>({1, 2, 3}));

    const QByteArray pdf = readAll(path);
    // The direct writer's header names PDF 1.4, and the file must end with the end-of-file marker
    // and a single newline.
    QVERIFY(pdf.startsWith("%PDF-1.4\n"));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    QVERIFY(writtenAsMonospaced(pdf));
    QCOMPARE(pdfPageCount(pdf), 3);
    QVERIFY(pdf.contains("/MediaBox [0 0 595 842]"));
    QVERIFY(pdf.contains("/MediaBox [0 0 842 595]"));
    QVERIFY(pdf.contains("/MediaBox [0 0 1008 612]"));
    const QString problem = xrefProblem(pdf);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Regular and bold, each embedded once whatever the number of pages.
    QCOMPARE(pdf.count("/FontFile2"), 2);
    QCOMPARE(pdf.count("/Encoding /Identity-H"), 2);
    QCOMPARE(pdf.count("/ToUnicode"), 2);
    // The title is written as UTF-16BE in hex behind a byte-order mark, since it holds a character
    // outside ASCII.
    QVERIFY(pdf.contains("/Title <FEFF00520065006C0061007400F300720069006F>"));
}

void TestMonoPdf::textLayerHasTheDrawnText_data()
{
    // Each row draws the same lines in one style. The condensed and double-width rows also set
    // stretchX, so the text layer must survive horizontal scaling.
    QTest::addColumn<QFont>("font");
    QTest::addColumn<double>("stretch");
    QTest::newRow("regular") << mono() << 1.0;
    QTest::newRow("bold") << mono(10, true) << 1.0;
    QTest::newRow("oblique") << mono(10, false, true) << 1.0;
    QTest::newRow("bold oblique, condensed") << mono(8.5, true, true) << 0.6;
    QTest::newRow("double width") << mono(12) << 2.0;
}

void TestMonoPdf::textLayerHasTheDrawnText()
{
    if (tool("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QFont, font);
    QFETCH(double, stretch);
    // The lines mix accented letters with parentheses, a backslash and a percent sign, which PDF
    // syntax treats specially, so each must come back out of the text layer unchanged.
    const QStringList lines = {QStringLiteral("Relatório"), QStringLiteral("São João"),
                               QStringLiteral("Ação (1) \\ 100% ÀÉÎÕÜ çñ"),
                               QStringLiteral("Total: R$ 1.234,56")};
    pages::Page page;
    page.size = QSizeF(595, 842);
    for (int i = 0; i < lines.size(); ++i) {
        // Boxes 20 points high placed 30 points apart keep each drawn line on its own extracted
        // line.
        pages::DrawItem item = text(QRectF(36, 36 + i * 30, 520, 20), lines[i], font);
        item.stretchX = stretch;
        page.items.push_back(item);
    }
    const QString path = write({page}, QStringLiteral("layer.pdf"));
    QVERIFY(!path.isEmpty());
    QVERIFY(writtenAsMonospaced(readAll(path)));
    // Extraction simplifies whitespace, so this checks characters and order, not spacing.
    QCOMPARE(extractedLines(path), lines);
}

// The same page written by both paths: every word at the same place.
void TestMonoPdf::placesTextAsThePainterDoes()
{
    if (tool("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Only the general copy gets the extra item, so both writers receive the same visible items.
    pages::Page general = placementPage();
    general.items.push_back(onlyForQPdfWriter());
    const QString fast = write({placementPage()}, QStringLiteral("placed-fast.pdf"));
    const QString painted = write({general}, QStringLiteral("placed-painted.pdf"));
    // Each file must come from its intended writer, or the comparison would set one writer against
    // itself.
    QVERIFY(writtenAsMonospaced(readAll(fast)));
    QVERIFY(!writtenDirectly(readAll(painted)));

    const QList<Word> expected = words(painted);
    const QList<Word> actual = words(fast);
    QCOMPARE(actual.size(), expected.size());
    // The placement page holds eleven words; the lower bound stops two empty extractions from
    // passing as equal.
    QVERIFY(actual.size() >= 8);
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].text, expected[i].text);
        const QRectF a = actual[i].box;
        const QRectF e = expected[i].box;
        // The largest gap over the four edges must stay under a tenth of a point.
        const double off = std::max({qAbs(a.left() - e.left()), qAbs(a.right() - e.right()),
                                     qAbs(a.top() - e.top()), qAbs(a.bottom() - e.bottom())});
        QVERIFY2(off < 0.1,
                 qPrintable(QStringLiteral("%1 is %2 pt off").arg(actual[i].text).arg(off)));
    }
}

void TestMonoPdf::drawsAsThePainterDoes_data()
{
    // Each row is a page drawn once as given and once with the QPdfWriter-only item added.
    QTest::addColumn<pages::Page>("page");
    QTest::newRow("text") << placementPage();
    QTest::newRow("lines, boxes, colour, underline, clipping") << drawingPage();
}

// Rendered, both paths' pages look the same but for antialiasing at the edges.
void TestMonoPdf::drawsAsThePainterDoes()
{
    if (tool("pdftoppm").isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    QFETCH(pages::Page, page);
    pages::Page general = page;
    general.items.push_back(onlyForQPdfWriter());
    // The first four letters of the tag, "text" and "line", name the files without the spaces and
    // commas of the full tag.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(4);
    const QString fast = write({page}, tag + QStringLiteral("-fast.pdf"));
    const QString painted = write({general}, tag + QStringLiteral("-painted.pdf"));
    QVERIFY(writtenAsMonospaced(readAll(fast)));
    QVERIFY(!writtenDirectly(readAll(painted)));
    // Both files are rendered at 144 dpi in gray; a null first image means the tool produced
    // nothing.
    const QImage a = rendered(fast, m_dir.filePath(tag + QStringLiteral("-fast")));
    const QImage b = rendered(painted, m_dir.filePath(tag + QStringLiteral("-painted")));
    QVERIFY(!a.isNull());
    QCOMPARE(a.size(), b.size());
    const int dark = darkPixels(b);
    const int different = differentPixels(a, b);
    // The reference must draw something, and fewer than 1% of its dark pixels may differ: with
    // 20000 dark pixels, at most 199 may.
    QVERIFY(dark > 500);
    QVERIFY2(different < dark / 100,
             qPrintable(QStringLiteral("%1 of %2 dark pixels differ").arg(different).arg(dark)));
}

void TestMonoPdf::otherPagesAreLeftToTheOtherWriters_data()
{
    // Each row puts one page that the direct writer must leave to the others at index at of a
    // three-page report. The last row places it after two pages the direct writer could take.
    QTest::addColumn<pages::Page>("odd");
    QTest::addColumn<int>("at");

    pages::Page proportional = reportPage(1);
    proportional.items.push_back(text(QRectF(36, 100, 300, 14), QStringLiteral("Proporcional"),
                                      QFont(QStringLiteral("DejaVu Sans"), 10)));
    pages::Page image = reportPage(1);
    image.items.push_back(blankImage());
    pages::Page wrapping = reportPage(1);
    wrapping.items.push_back(text(QRectF(36, 100, 60, 40),
                                  QStringLiteral("Texto que quebra em linhas"), mono(),
                                  Qt::AlignLeft | Qt::TextWordWrap));
    pages::Page tab = reportPage(1);
    tab.items.push_back(text(QRectF(36, 100, 300, 14), QStringLiteral("A\tB")));
    pages::Page translucent = reportPage(1);
    // Gives the last text line a half-transparent colour.
    translucent.items.back().color = QColor(0, 0, 0, 128);
    pages::Page noGlyph = reportPage(1);
    noGlyph.items.push_back(text(QRectF(36, 100, 300, 14), QStringLiteral("漢字")));

    QTest::newRow("proportional font first") << proportional << 0;
    QTest::newRow("image") << image << 0;
    QTest::newRow("wrapping text") << wrapping << 0;
    QTest::newRow("tab") << tab << 0;
    QTest::newRow("translucent colour") << translucent << 0;
    QTest::newRow("character the face lacks") << noGlyph << 0;
    QTest::newRow("proportional font on a later page") << proportional << 2;
}

void TestMonoPdf::otherPagesAreLeftToTheOtherWriters()
{
    QFETCH(pages::Page, odd);
    QFETCH(int, at);
    std::vector<pages::Page> list = {reportPage(1), reportPage(2), reportPage(3)};
    // Replaces the page at index at, keeping three pages in all.
    list[std::size_t(at)] = odd;
    ListSource source(list);
    const QString path = m_dir.filePath(
        QStringLiteral("general-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
    QList<int> seen;
    const auto result = pages::writePdf(
        source, path,
        [&](int done, int) {
            seen.append(done);
            return true;
        },
        anyLength());
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.pagesWritten, 3);
    QCOMPARE(seen.last(), 3);

    const QByteArray pdf = readAll(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    // Whichever page was the odd one, the whole file must come from the other writers.
    QVERIFY(!writtenAsMonospaced(pdf));
    QCOMPARE(pdf.count("%PDF-"), 1); // nothing left of the first attempt
    QCOMPARE(pdfPageCount(pdf), 3);
    // The other writers' output still carries Unicode maps, so its text stays extractable.
    QVERIFY(pdf.contains("/ToUnicode"));
}

void TestMonoPdf::cancelLeavesNoFile_data()
{
    // monospaced picks an all-fixed-pitch document. olderFile puts a file at the target path
    // beforehand, which must survive cancellation byte for byte.
    QTest::addColumn<bool>("monospaced");
    QTest::addColumn<bool>("olderFile");
    QTest::newRow("monospaced, new file") << true << false;
    QTest::newRow("monospaced, older file kept") << true << true;
    QTest::newRow("started over, older file kept") << false << true;
}

void TestMonoPdf::cancelLeavesNoFile()
{
    QFETCH(bool, monospaced);
    QFETCH(bool, olderFile);
    std::vector<pages::Page> list;
    for (int i = 0; i < 6; ++i)
        list.push_back(reportPage(i + 1));
    if (!monospaced)
        list[4].items.push_back(blankImage()); // found only after three pages were done
    ListSource source(list);
    const QString name = QStringLiteral("cancel-%1-%2").arg(monospaced).arg(olderFile);
    const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
    if (olderFile) {
        // Writes a short marker file at the target path so the test can check it is kept
        // unchanged.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    int calls = 0;
    const auto result = pages::writePdf(
        source, path, [&](int, int) { return ++calls < 8 - 4 * monospaced; }, anyLength());
    QVERIFY(result.cancelled());
    // A cancelled write leaves no new file and keeps an older one untouched.
    QCOMPARE(QFile::exists(path), olderFile);
    if (olderFile)
        QCOMPARE(readAll(path), QByteArray("older"));
    // Only the older file, or nothing, may match the name, so no temporary file is left beside the
    // target.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(name).size(), olderFile ? 1 : 0);
}

void TestMonoPdf::shortDocumentsEmbedOnlyTheGlyphsUsed()
{
    std::vector<pages::Page> few;
    for (int i = 1; i <= 3; ++i)
        few.push_back(reportPage(i));
    ListSource shortSource(few);
    const QString shortPath = m_dir.filePath(QStringLiteral("short.pdf"));
    // With default options, a three-page document must stay under 100 KiB and come from the direct
    // writer, yet embed font subsets rather than whole faces.
    QVERIFY(pages::writePdf(shortSource, shortPath).ok());
    QVERIFY(QFileInfo(shortPath).size() < 100 * 1024);
    QVERIFY(writtenDirectly(readAll(shortPath)));
    QVERIFY(!writtenAsMonospaced(readAll(shortPath)));

    std::vector<pages::Page> many;
    for (int i = 1; i <= 100; ++i)
        many.push_back(reportPage(i));
    ListSource longSource(many);
    const QString longPath = m_dir.filePath(QStringLiteral("long.pdf"));
    // A hundred pages pass the default threshold, so whole faces are embedded.
    QVERIFY(pages::writePdf(longSource, longPath).ok());
    QVERIFY(writtenAsMonospaced(readAll(longPath)));
}

QTEST_MAIN(TestMonoPdf)
#include "tst_monopdf.moc"
