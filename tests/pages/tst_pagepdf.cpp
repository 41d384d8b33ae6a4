/*
 * Writes pages through pages::writePdf and checks each resulting PDF with poppler's command-line
 * tools: pdftotext, pdftoppm, pdffonts, pdfimages and pdfinfo. ListSource hands a fixed list of
 * pages to the writer. Small builders make text, shape and picture items, and textPage and
 * drawingPage combine them into pages that cover text styles and drawing kinds. Each test writes
 * into the shared temporary directory m_dir and compares the tools' output with the page data:
 * text lines, page sizes, font subsets, image objects, and pixel renderings against
 * renderPageImage. The Producer marker tells the direct writer's files from QPdfWriter's, and
 * pages the direct writer cannot draw are expected to come from QPdfWriter.
 */
#include "pages/PageExport.h"
#include "pages/PageSource.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Registers Page as a metatype so that whole pages can travel as data-driven columns through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(pages::Page)

namespace
{

// Serves a fixed list of pages in order. at() throws on an index out of range instead of reading
// past the vector.
class ListSource final : public pages::PageSource
{
public:
    explicit ListSource(std::vector<pages::Page> pages) : m_pages(std::move(pages)) {}

    int pageCount() const override { return int(m_pages.size()); }
    // pageSize and page both read the same stored Page, so the size the writer asks for always
    // matches the page it draws.
    QSizeF pageSize(int index) const override { return m_pages.at(std::size_t(index)).size; }
    pages::Page page(int index) const override { return m_pages.at(std::size_t(index)); }

private:
    std::vector<pages::Page> m_pages;
};

// Non-ASCII sample text with precomposed accented capitals and an em dash. Several tests expect
// pdftotext to give this line back exactly.
const QString kSample = QStringLiteral("Relatório de produção — São Paulo, ação, ÇÃÕ");

// Builds a font from a family and a fractional point size. Sizes such as 11.176 and 7.3 are kept
// as given rather than rounded.
QFont font(const QString &family, double size = 10, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// DejaVu Sans, which initTestCase requires to be installed.
QFont sans(double size = 10, bool bold = false)
{
    return font(QStringLiteral("DejaVu Sans"), size, bold);
}

// Leaves kind at DrawItem's default. itemTexts and the ink checks only count items of Kind::Text,
// so the tests that compare text depend on that default for these items.
pages::DrawItem text(const QRectF &rect, const QString &text, const QFont &f = sans(),
                     int alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    pages::DrawItem item;
    item.rect = rect;
    item.text = text;
    item.font = f;
    item.alignment = alignment;
    return item;
}

// A Line whose rect has zero height or zero width draws a horizontal or vertical line, as
// drawingPage uses them.
pages::DrawItem shape(pages::DrawItem::Kind kind, const QRectF &rect,
                      const QColor &color = Qt::black)
{
    pages::DrawItem item;
    item.kind = kind;
    item.rect = rect;
    item.color = color;
    return item;
}

pages::DrawItem picture(const QRectF &rect, const QImage &image)
{
    pages::DrawItem item;
    item.kind = pages::DrawItem::Kind::Image;
    item.rect = rect;
    item.image = image;
    return item;
}

// A picture with colour, a transparent corner and a half-transparent band.
QImage colourPicture()
{
    // Alpha-capable format. The green band at rows 30 to 39 has alpha 128, which is why pdfimages
    // is expected to list a 60x40 gray smask next to this image.
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 60, 30), QColor(200, 30, 30));
    painter.fillRect(QRect(10, 5, 20, 20), QColor(30, 30, 200));
    painter.fillRect(QRect(0, 30, 60, 10), QColor(0, 120, 0, 128));
    return image;
}

// Each column x gets gray level x * 8, from 0 at x = 0 up to 248 at x = 31. The single-channel
// format is why pdfimages should report it as gray.
QImage grayPicture()
{
    QImage image(32, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(x * 8, x * 8, x * 8));
    return image;
}

QImage opaquePicture()
{
    // RGB32 has no alpha, so this picture is expected to come out as a plain rgb image with no
    // soft mask.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 160));
    QPainter(&image).fillRect(QRect(5, 5, 10, 10), Qt::yellow);
    return image;
}

// Empty when the program is not on PATH. initTestCase and picturesAreImageObjects skip on that.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Any failure gives an empty result rather than partial output: a missing program, no finish
// within 60 seconds, or a non-zero exit code.
QByteArray run(const char *program, const QStringList &arguments)
{
    QProcess process;
    process.start(tool(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// An unreadable file reads as empty, so writtenDirectly then reports false.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Our own writers sign their files; QPdfWriter's carry Qt's name instead.
bool writtenDirectly(const QString &path)
{
    return readAll(path).contains("/Producer (ZVPrelo)");
}

// The page's text as pdftotext reads it, line by line, spaces simplified, in composed form
// (QPdfWriter maps a ligature to its own character, "fi" to U+FB01).
QStringList textLines(const QString &pdf, int page, const QString &mode,
                      QString::NormalizationForm form = QString::NormalizationForm_C)
{
    // Extracts only the given page, writing to standard output ("-"). mode is "-layout", which
    // keeps positions, or "-raw", which keeps content-stream order.
    const QByteArray out =
        run("pdftotext", {mode, QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                          QString::number(page), pdf, QStringLiteral("-")});
    QStringList lines;
    // Drops blank lines and the form feed pdftotext emits at a page's end. simplified() collapses
    // the padding that layout mode inserts, so only the words and their order are compared.
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty() && line != QStringLiteral("\f"))
            lines << line.simplified().normalized(form);
    return lines;
}

// The expected texts: each line of each text item, split at '\n', in item order. Comparing whole
// lists therefore also checks reading order. Normalizing turns the decomposed "Pa" + U+0303 + "o"
// into the precomposed form, so it can equal what pdftotext extracts.
QStringList itemTexts(const pages::Page &page,
                      QString::NormalizationForm form = QString::NormalizationForm_C)
{
    QStringList texts;
    for (const pages::DrawItem &item : page.items)
        if (item.kind == pages::DrawItem::Kind::Text)
            for (const QString &line : item.text.split(u'\n'))
                texts << line.simplified().normalized(form);
    return texts;
}

QImage renderedPdf(const QString &pdf, int page, int dpi, const QString &prefix)
{
    // -gray with -singlefile writes prefix.pgm. The exit status is not checked here; a failed
    // render leaves a null image, which drawsAsThePainterDoes verifies.
    run("pdftoppm", {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

// The box of the dark pixels inside an area.
QRect ink(const QImage &image, const QRect &area)
{
    // The box starts null and grows by each pixel darker than 128. It stays null when the area has
    // no dark pixel, and the area is first clipped to the image.
    QRect box;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = within.left(); x <= within.right(); ++x)
            if (line[x] < 128)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Counts pixels below 128 over the whole image. The pixel-difference limits are taken as 1% of
// this count.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.constScanLine(y)[x] < 128 ? 1 : 0;
    return dark;
}

// Pixels of one image that no pixel within `radius` of them in the other comes near.
int differentPixels(const QImage &a, const QImage &b, int radius)
{
    // Checks one direction only. A pixel of a counts as different when no pixel of b in the (2r+1)
    // by (2r+1) window around it, clipped to b, lies within 96 gray levels of it. Callers add both
    // directions.
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int value = a.constScanLine(y)[x];
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy) {
                if (y + dy < 0 || y + dy >= b.height())
                    continue;
                for (int dx = -radius; dx <= radius && !near; ++dx)
                    near = x + dx >= 0 && x + dx < b.width() &&
                           qAbs(value - b.constScanLine(y + dy)[x + dx]) <= 96;
            }
            different += near ? 0 : 1;
        }
    }
    return different;
}

// An item that only QPdfWriter draws (text Qt wraps) and that draws nothing to see.
pages::DrawItem onlyForQPdfWriter()
{
    // A single space in a 1x1 box draws nothing visible. Only the TextWordWrap flag matters here,
    // because it sends the whole file to QPdfWriter.
    return text(QRectF(0, 0, 1, 1), QStringLiteral(" "), sans(), Qt::AlignLeft | Qt::TextWordWrap);
}

// A family installed here whose faces have only the given kind of outlines, or none.
QString familyWithOutlines(bool trueType, const QStringList &candidates)
{
    // Returns the first installed candidate whose raw font really is that family, not a fallback.
    // It must also match the outline kind: TrueType faces carry a glyf table and CFF faces do not.
    // An empty string means no candidate fits.
    for (const QString &family : candidates) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        const QRawFont raw = QRawFont::fromFont(font(family, 10));
        if (raw.isValid() && raw.familyName() == family &&
            raw.fontTable("glyf").isEmpty() != trueType)
            return family;
    }
    return {};
}

// Every kind of item paintPage() draws: text in several faces, sizes, alignments, stretches
// and colours, underlined, justified, cut by its box, on two lines; lines, boxes, pictures.
pages::Page textPage()
{
    pages::Page page;
    // A4 in points.
    page.size = QSizeF(595, 842);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    page.items.push_back(text(QRectF(40, 40, 500, 16), kSample, sans(11)));
    page.items.push_back(
        text(QRectF(40, 60, 500, 16), QStringLiteral("Negrito: Produção Açúcar"), sans(10, true)));
    page.items.push_back(text(QRectF(40, 80, 500, 16), QStringLiteral("Direita: R$ 1.234,56"),
                              sans(9.5), Qt::AlignRight | Qt::AlignVCenter));
    page.items.push_back(text(QRectF(40, 100, 500, 16), QStringLiteral("Centro: Região Sul"),
                              sans(10), Qt::AlignHCenter | Qt::AlignVCenter));
    page.items.push_back(text(QRectF(40, 120, 500, 30), QStringLiteral("Embaixo, serifa: Ação"),
                              font(QStringLiteral("DejaVu Serif"), 11.176),
                              Qt::AlignLeft | Qt::AlignBottom));
    page.items.push_back(text(QRectF(40, 160, 500, 30), QStringLiteral("Topo: Çedilha ÕÃ"),
                              sans(7.3, true), Qt::AlignLeft | Qt::AlignTop));
    pages::DrawItem wide = text(QRectF(40, 200, 500, 16), QStringLiteral("Expandida São"));
    wide.stretchX = 2;
    page.items.push_back(wide);
    pages::DrawItem narrow =
        text(QRectF(40, 220, 300, 16), QStringLiteral("Condensada à direita, ação"), sans(),
             Qt::AlignRight | Qt::AlignVCenter);
    narrow.stretchX = 0.6;
    page.items.push_back(narrow);
    pages::DrawItem underlined =
        text(QRectF(40, 240, 300, 16), QStringLiteral("Sublinhado vermelho Ação"), sans(11, true));
    underlined.underline = true;
    underlined.color = Qt::darkRed;
    page.items.push_back(underlined);
    page.items.push_back(text(QRectF(40, 260, 400, 16),
                              QStringLiteral("Justificado: as palavras vão até a borda"), sans(),
                              Qt::AlignJustify | Qt::AlignVCenter));
    page.items.push_back(text(QRectF(40, 280, 500, 32),
                              QStringLiteral("Duas linhas: primeira\nsegunda, São José"), sans(),
                              left));
    // Built from base letters and combining marks (tilde, cedilla, acute) rather than precomposed
    // characters. itemTexts normalizes them, so extraction must return the same text.
    page.items.push_back(text(QRectF(40, 320, 500, 16),
                              QStringLiteral("Espaçada: Pa") + QChar(0x0303) +
                                  QStringLiteral("o e Ac") + QChar(0x0327) + QStringLiteral("u") +
                                  QChar(0x0301) + QStringLiteral("car"),
                              sans(), left));
    page.items.push_back(text(QRectF(40, 340, 500, 16), QStringLiteral("Mono: Código 0042 ação"),
                              font(QStringLiteral("DejaVu Sans Mono"), 10), left));
    pages::DrawItem translucent =
        text(QRectF(40, 360, 500, 16), QStringLiteral("Azul translúcido"), sans(12, true));
    // Alpha 160 makes the text translucent blue.
    translucent.color = QColor(0, 0, 255, 160);
    page.items.push_back(translucent);
    return page;
}

pages::Page drawingPage()
{
    pages::Page page;
    page.size = QSizeF(400, 300);
    // Zero height gives a horizontal hairline. The next line is vertical, with a 3-point pen.
    page.items.push_back(shape(pages::DrawItem::Kind::Line, QRectF(20, 20, 360, 0)));
    pages::DrawItem thick = shape(pages::DrawItem::Kind::Line, QRectF(20, 30, 0, 100), Qt::blue);
    thick.penWidth = 3;
    page.items.push_back(thick);
    pages::DrawItem box = shape(pages::DrawItem::Kind::Box, QRectF(60, 40, 200, 60), Qt::darkRed);
    box.fill = QColor(220, 220, 255);
    box.penWidth = 2;
    page.items.push_back(box);
    pages::DrawItem filled = shape(pages::DrawItem::Kind::Box, QRectF(280, 40, 80, 60));
    filled.fill = QColor(0, 100, 0, 128);
    // A box with no outline and a half-transparent green fill.
    filled.penWidth = 0;
    page.items.push_back(filled);
    page.items.push_back(text(QRectF(70, 60, 180, 16), QStringLiteral("Na caixa: Ação")));
    // Cut by its box at the right, and by a box too short for its descenders.
    page.items.push_back(text(QRectF(20, 150, 60, 14), QStringLiteral("Cortado na caixa")));
    // A box 7 points tall, shorter than the text, so the descenders of g, j, p, q and y are
    // clipped.
    page.items.push_back(text(QRectF(100, 150, 200, 7), QStringLiteral("Baixa: gjpqy"), sans(),
                              Qt::AlignLeft | Qt::AlignTop));
    // Each picture is drawn scaled: 60x40 into 120x80, 32x32 into 64x64, 40x20 into 80x40.
    page.items.push_back(picture(QRectF(20, 180, 120, 80), colourPicture()));
    page.items.push_back(picture(QRectF(160, 180, 64, 64), grayPicture()));
    page.items.push_back(picture(QRectF(240, 180, 80, 40), opaquePicture()));
    return page;
}

} // namespace

class TestPagePdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textLayerHasThePageTexts_data();
    void textLayerHasThePageTexts();
    void pagesKeepTheirSizes();
    void fontsAreEmbeddedAsSubsets();
    void picturesAreImageObjects();
    void drawsAsThePainterDoes_data();
    void drawsAsThePainterDoes();
    void whatItCannotDrawGoesThroughQPdfWriter_data();
    void whatItCannotDrawGoesThroughQPdfWriter();

private:
    // Returns the file's path, or an empty string when writePdf reports failure. All tests share
    // m_dir, so each call must use a name no other call uses.
    QString write(const std::vector<pages::Page> &list, const QString &name)
    {
        ListSource source(list);
        const QString path = m_dir.filePath(name);
        const pages::ExportResult result = pages::writePdf(source, path);
        return result.ok() ? path : QString();
    }

    // Created when the test object is built and removed with it, together with every PDF and PGM
    // written during the run.
    QTemporaryDir m_dir;
};

void TestPagePdf::initTestCase()
{
    // pdfinfo is not checked here; if it is missing, pagesKeepTheirSizes fails because run returns
    // empty output.
    if (tool("pdftotext").isEmpty() || tool("pdftoppm").isEmpty() || tool("pdffonts").isEmpty())
        QSKIP("poppler-utils are not installed");
    // Every page builder uses the DejaVu families, so a missing DejaVu Sans fails the whole case
    // instead of testing fallback fonts.
    QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
}

void TestPagePdf::textLayerHasThePageTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("layout") << QStringLiteral("-layout");
    QTest::newRow("raw") << QStringLiteral("-raw");
}

void TestPagePdf::textLayerHasThePageTexts()
{
    QFETCH(QString, mode);
    const pages::Page page = textPage();
    // The mode becomes part of the name, so the file is "text-layout.pdf" or "text-raw.pdf".
    const QString path = write({page}, QStringLiteral("text%1.pdf").arg(mode));
    QVERIFY(!path.isEmpty());
    QVERIFY(writtenDirectly(path));
    // Both modes must yield the same lines in item order and the same number of lines.
    QCOMPARE(textLines(path, 1, mode), itemTexts(page));
}

void TestPagePdf::pagesKeepTheirSizes()
{
    pages::Page letter = textPage();
    letter.size = QSizeF(612, 792);
    pages::Page landscape = drawingPage();
    landscape.size = QSizeF(842, 595);
    // This page never sets a size. The fourth expected size, 595 x 842, means the writer must give
    // it an A4 page.
    pages::Page sizeless;
    sizeless.items.push_back(text(QRectF(20, 20, 200, 16), kSample));
    const QString path = write({textPage(), letter, landscape, sizeless}, QStringLiteral("s.pdf"));
    QVERIFY(writtenDirectly(path));
    const QString info =
        QString::fromUtf8(run("pdfinfo", {QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("4"), path}));
    // pdfinfo only prints per-page sizes for the -f to -l range, so the page count is checked
    // separately.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(info));
    const QStringList expected = {QStringLiteral("595 x 842"), QStringLiteral("612 x 792"),
                                  QStringLiteral("842 x 595"), QStringLiteral("595 x 842")};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+%2 pts")
                                                 .arg(i + 1)
                                                 .arg(QRegularExpression::escape(expected[i])))),
            qPrintable(info));
    // The sizeless page must still carry its text.
    QCOMPARE(textLines(path, 4, QStringLiteral("-raw")), QStringList{kSample});
}

void TestPagePdf::fontsAreEmbeddedAsSubsets()
{
    const QString path = write({textPage(), drawingPage()}, QStringLiteral("fonts.pdf"));
    QVERIFY(writtenDirectly(path));
    const QStringList lines =
        QString::fromUtf8(run("pdffonts", {path})).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QStringList names;
    for (const QString &line : lines) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 8, qPrintable(line));
        // A subset font's name starts with a six-capital tag and '+', as in "ABCDEF+DejaVuSans".
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+DejaVu")).match(columns[0]).hasMatch(),
            qPrintable(line));
        // Counted from the end because the type column can hold spaces. The last five tokens are
        // emb, sub, uni and the object number and generation, so the first three of them must all
        // be "yes".
        QCOMPARE(
            columns.mid(columns.size() - 5, 3),
            QStringList({QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")}));
        // Drops the seven-character tag and '+' to keep the base name.
        names << columns[0].mid(7);
    }
    // Regular, bold, serif and mono, each a face of its own, once for both pages.
    names.sort();
    // A name listed twice would mean a face was embedded again for the second page.
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
    QVERIFY2(names.contains(QStringLiteral("DejaVuSans")), qPrintable(names.join(u' ')));
    QVERIFY2(names.contains(QStringLiteral("DejaVuSans-Bold")), qPrintable(names.join(u' ')));
    QVERIFY2(names.contains(QStringLiteral("DejaVuSerif")), qPrintable(names.join(u' ')));
    QVERIFY2(names.contains(QStringLiteral("DejaVuSansMono")), qPrintable(names.join(u' ')));
    // DejaVu Sans alone is over 700 KB; the glyphs of two pages take a small share of that.
    QVERIFY2(QFileInfo(path).size() < 150 * 1024,
             qPrintable(QString::number(QFileInfo(path).size())));
}

void TestPagePdf::picturesAreImageObjects()
{
    if (tool("pdfimages").isEmpty())
        QSKIP("pdfimages (poppler-utils) is not installed");
    const pages::Page page = drawingPage();
    const QString path = write({page, page}, QStringLiteral("pictures.pdf"));
    QVERIFY(writtenDirectly(path));
    // mid(2) again skips the header and dash rows.
    const QStringList lines = QString::fromUtf8(run("pdfimages", {QStringLiteral("-list"), path}))
                                  .split(u'\n', Qt::SkipEmptyParts)
                                  .mid(2);
    // page num type width height color comp bpc enc interp object ...
    QStringList seen;
    QMap<QString, QSet<QString>> objects;
    for (const QString &line : lines) {
        const QStringList c = line.split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(c.size() >= 11, qPrintable(line));
        // Keeps page, type, width, height and colour, e.g. "1 image 60 40 rgb".
        seen << QStringList{c[0], c[2], c[3], c[4], c[5]}.join(u' ');
        // Groups object numbers by type and size, e.g. "image60x40". A group with one number means
        // both pages point to the same object.
        objects[c[2] + c[3] + u'x' + c[4]].insert(c[10]);
    }
    const QStringList onePage = {
        QStringLiteral("image 60 40 rgb"), QStringLiteral("smask 60 40 gray"),
        QStringLiteral("image 32 32 gray"), QStringLiteral("image 40 20 rgb")};
    QStringList expected;
    for (const QString &page : {QStringLiteral("1"), QStringLiteral("2")})
        for (const QString &image : onePage)
            expected << page + u' ' + image;
    QCOMPARE(seen, expected);
    // Each picture is written once and drawn on both pages.
    for (const QSet<QString> &numbers : objects)
        QCOMPARE(numbers.size(), 1);
}

void TestPagePdf::drawsAsThePainterDoes_data()
{
    QTest::addColumn<pages::Page>("page");
    QTest::newRow("text") << textPage();
    QTest::newRow("lines, boxes, pictures, clipping") << drawingPage();
}

// The PDF rendered by poppler and the page rendered by paintPage() at the same resolution:
// each text's ink in the same place, and few pixels that differ at all. The painter aligns
// text on the device's pixels (a PDF page's are points), so its text may stand up to a
// pixel away at this resolution. The same page written by QPdfWriter, rendered, is all but
// the same.
void TestPagePdf::drawsAsThePainterDoes()
{
    QFETCH(pages::Page, page);
    // 144 dpi is twice 72, so one point is two pixels.
    constexpr int kDpi = 144;
    // The first four characters of the tag, "text" or "line", name this test's files apart from
    // the others'.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(4);
    const QString path = write({page}, tag + QStringLiteral(".pdf"));
    QVERIFY(writtenDirectly(path));
    const QImage pdf = renderedPdf(path, 1, kDpi, m_dir.filePath(tag));
    const QImage painted =
        pages::renderPageImage(page, kDpi).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!pdf.isNull());
    QCOMPARE(pdf.size(), painted.size());

    const double scale = kDpi / 72.0;
    for (const pages::DrawItem &item : page.items) {
        if (item.kind != pages::DrawItem::Kind::Text)
            continue;
        // The item's box scaled to pixels and widened by 3 on each side, so antialiased edges just
        // outside it still count. Example: (40, 40, 500, 16) becomes (80, 80, 1000, 32), then (77,
        // 77, 1006, 38).
        const QRect area = QRectF(item.rect.topLeft() * scale, item.rect.size() * scale)
                               .toAlignedRect()
                               .adjusted(-3, -3, 3, 3);
        const QRect expected = ink(painted, area);
        const QRect actual = ink(pdf, area);
        QVERIFY2(!expected.isNull(), qPrintable(item.text));
        // The largest distance between matching edges of the two ink boxes. Up to 2 pixels is
        // allowed for the painter's pixel alignment.
        const int off = std::max(
            {qAbs(actual.left() - expected.left()), qAbs(actual.right() - expected.right()),
             qAbs(actual.top() - expected.top()), qAbs(actual.bottom() - expected.bottom())});
        QVERIFY2(off <= 2, qPrintable(QStringLiteral("\"%1\": ink at (%2, %3)-(%4, %5), painted "
                                                     "at (%6, %7)-(%8, %9)")
                                          .arg(item.text)
                                          .arg(actual.left())
                                          .arg(actual.top())
                                          .arg(actual.right())
                                          .arg(actual.bottom())
                                          .arg(expected.left())
                                          .arg(expected.top())
                                          .arg(expected.right())
                                          .arg(expected.bottom())));
    }
    const int dark = darkPixels(painted);
    // At least 1000 dark pixels, so a near-empty rendering cannot pass the 1% limit below.
    QVERIFY(dark > 1000);
    // Counted both ways with a 2-pixel window. The sum must stay under 1% of the painted page's
    // dark pixels.
    int different = differentPixels(pdf, painted, 2) + differentPixels(painted, pdf, 2);
    QVERIFY2(different < dark / 100,
             qPrintable(QStringLiteral("%1 of %2 dark pixels differ").arg(different).arg(dark)));

    pages::Page general = page;
    // The invisible extra item sends this copy through QPdfWriter, so both renderings should show
    // the same marks.
    general.items.push_back(onlyForQPdfWriter());
    const QString old = write({general}, tag + QStringLiteral("-qpdfwriter.pdf"));
    QVERIFY(!writtenDirectly(old));
    const QImage before = renderedPdf(old, 1, kDpi, m_dir.filePath(tag + QStringLiteral("-q")));
    // A tighter 1-pixel window, because both images are poppler renderings of PDF pages.
    different = differentPixels(pdf, before, 1) + differentPixels(before, pdf, 1);
    QVERIFY2(different < dark / 100,
             qPrintable(QStringLiteral("%1 of %2 dark pixels differ from QPdfWriter's")
                            .arg(different)
                            .arg(dark)));
}

void TestPagePdf::whatItCannotDrawGoesThroughQPdfWriter_data()
{
    QTest::addColumn<pages::Page>("odd");

    pages::Page wrapped = textPage();
    // An 80-point-wide box with TextWordWrap, which the direct writer leaves to QPdfWriter.
    wrapped.items.push_back(text(QRectF(36, 700, 80, 60),
                                 QStringLiteral("Texto que o Qt quebra em linhas"), sans(),
                                 Qt::AlignLeft | Qt::TextWordWrap));
    QTest::newRow("text Qt wraps") << wrapped;

    // The first installed family with CFF outlines. The row is only added when one is found.
    const QString cff =
        familyWithOutlines(false, {QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Roman"),
                                   QStringLiteral("URW Gothic"), QStringLiteral("Cantarell")});
    if (!cff.isEmpty()) {
        pages::Page page = textPage();
        page.items.push_back(text(QRectF(36, 700, 400, 16), kSample, font(cff, 10)));
        QTest::newRow("a face with CFF outlines") << page;
    }
    // Bold asked of a face that has no bold: Qt draws it thicker than the outlines.
    const QString noBold = familyWithOutlines(
        true, {QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Math TeX Gyre")});
    if (!noBold.isEmpty() && !QFontDatabase::bold(noBold, QString()) &&
        QFontDatabase::styles(noBold).size() == 1) {
        pages::Page page = textPage();
        page.items.push_back(text(QRectF(36, 700, 400, 16), QStringLiteral("Negrito sintético"),
                                  font(noBold, 10, true)));
        QTest::newRow("synthesized bold") << page;
    }
}

void TestPagePdf::whatItCannotDrawGoesThroughQPdfWriter()
{
    QFETCH(pages::Page, odd);
    // The file is named from the data tag with spaces replaced by dashes, e.g.
    // "qpdfwriter-text-Qt-wraps.pdf".
    const QString path =
        write({textPage(), odd}, QStringLiteral("qpdfwriter-%1.pdf")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()))
                                     .replace(u' ', u'-'));
    QVERIFY(!path.isEmpty());
    const QByteArray pdf = readAll(path);
    QVERIFY(!writtenDirectly(path));
    QCOMPARE(pdf.count("%PDF-"), 1); // nothing left of the first attempt
    // Compatibility normalization folds QPdfWriter's ligature characters, such as U+FB01, back
    // into plain letters on both sides of the comparison.
    const auto compatible = QString::NormalizationForm_KC;
    QCOMPARE(textLines(path, 1, QStringLiteral("-raw"), compatible),
             itemTexts(textPage(), compatible));
    // Only containment is checked on page 2, since the lines of wrapped or substituted text need
    // not match item by item.
    QVERIFY(textLines(path, 2, QStringLiteral("-raw")).contains(kSample));
}

// QTEST_MAIN runs each private slot in declaration order, with initTestCase first.
QTEST_MAIN(TestPagePdf)
#include "tst_pagepdf.moc"
