#include "MonoPdfWriter.h"

#include "MonoFontFile.h"
#include "PdfSyntax.h"
#include "TextMetrics.h"

#include <QDateTime>
#include <QIODevice>
#include <QPageSize>

#include <cmath>

namespace pages
{

using namespace pdf;

namespace
{

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kResources = 3;
// Low levels deflate a page of text nearly as well as the slower ones, in a fraction of the time.
constexpr int kContentCompression = 3;

// Paint devices draw an invalid colour as black; anything translucent needs the general path.
bool opaqueColor(const QColor &color, QRgb &rgb)
{
    rgb = color.isValid() ? color.rgba() : qRgb(0, 0, 0);
    return qAlpha(rgb) == 255;
}

} // namespace

MonoPdfWriter::MonoPdfWriter(QIODevice &device, const PdfOptions &options)
    : m_device(device), m_options(options), m_offsets(kResources + 1, 0)
{
    m_offset = m_device.pos();
    // The binary comment line tells transfer programs the file is not plain text.
    write(QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

bool MonoPdfWriter::addPage(const Page &page, const QSizeF &size)
{
    const QSizeF media = size.width() > 0 && size.height() > 0
                             ? size
                             : QPageSize(QPageSize::A4).size(QPageSize::Point);
    m_pageHeight = media.height();
    m_state = State();
    m_content.truncate(0);
    m_content += "2 J 2 j\n"; // Qt's pens: square caps, bevel joins
    for (const DrawItem &item : page.items) {
        bool drawn = false;
        switch (item.kind) {
        case DrawItem::Kind::Text: drawn = appendText(item); break;
        case DrawItem::Kind::Line: drawn = appendLine(item); break;
        case DrawItem::Kind::Box: drawn = appendBox(item); break;
        case DrawItem::Kind::Image: break;
        }
        if (!drawn)
            return false;
    }
    endText();

    const QByteArray deflated = qCompress(m_content, kContentCompression);
    const int contents = reserveObject();
    beginObject(contents);
    QByteArray head = "<< /Length ";
    head += QByteArray::number(deflated.size() - 4);
    head += " /Filter /FlateDecode >>\nstream\n";
    write(head);
    write(deflated.constData() + 4, deflated.size() - 4); // qCompress's length prefix is not zlib
    write(QByteArrayLiteral("\nendstream\nendobj\n"));

    const int pageObject = reserveObject();
    beginObject(pageObject);
    QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNumber(dict, media.width());
    dict += ' ';
    appendNumber(dict, media.height());
    dict += "] /Resources 3 0 R /Contents ";
    dict += QByteArray::number(contents);
    dict += " 0 R >>\nendobj\n";
    write(dict);
    m_pages.push_back(pageObject);
    return true;
}

bool MonoPdfWriter::appendText(const DrawItem &item)
{
    if (item.text.isEmpty())
        return true;
    if (item.alignment & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced))
        return false;
    QRgb color;
    if (!opaqueColor(item.color, color))
        return false;
    const MonoFontFile::Sized &sized = MonoFontFile::resolve(item.font);
    if (!sized.file)
        return false;
    const MonoFontFile &face = *sized.file;
    const int font = fontIndex(&face);
    std::vector<char16_t> &unicode = m_fonts[std::size_t(font)].unicode;

    QByteArray &glyphs = m_glyphs;
    glyphs.resize(item.text.size() * 4 + 8);
    char *out = glyphs.data();
    *out++ = '(';
    // The painter's cell, kept in the PDF by character spacing on top of the design advance.
    const double spacing = sized.advance - face.defaultAdvance() * sized.size / 1000;
    double textWidth = 0;
    for (const QChar c : item.text) {
        const int glyph = face.glyph(c);
        if (glyph < 0)
            return false;
        textWidth += face.advance(glyph) * sized.size / 1000 + spacing;
        out = putCode(out, char(glyph >> 8));
        out = putCode(out, char(glyph & 0xFF));
        if (unicode.size() <= std::size_t(glyph))
            unicode.resize(std::size_t(glyph) + 1, 0);
        if (!unicode[std::size_t(glyph)])
            unicode[std::size_t(glyph)] = c.unicode();
    }
    glyphs.truncate(out - glyphs.constData());
    glyphs += ") Tj\n";

    // The geometry of paintPage()'s glyph runs: a box in points, scaled across by the stretch.
    const double stretch = item.stretchX > 0 ? item.stretchX : 1.0;
    const double width = item.rect.width() / stretch;
    double left = 0;
    if (item.alignment & Qt::AlignRight)
        left = width - textWidth;
    else if (item.alignment & Qt::AlignHCenter)
        left = (width - textWidth) / 2;
    double baseline = sized.ascent;
    if (item.alignment & Qt::AlignBottom)
        baseline = item.rect.height() - sized.descent;
    else if (item.alignment & Qt::AlignVCenter)
        baseline = (item.rect.height() - sized.ascent - sized.descent) / 2 + sized.ascent;
    const double x = item.rect.left() + left * stretch;
    const double y = item.rect.top() + baseline;

    // Text wider than its box is clipped to it, as the painter does, unless told not to be.
    const bool clip = textWidth > width + 0.01 && !(item.alignment & Qt::TextDontClip);
    const State outside = m_state;
    if (clip) {
        endText();
        m_content += "q ";
        appendRect(item.rect);
        m_content += " re W n\n";
    }
    beginText();
    if (m_state.font != font || m_state.fontSize != sized.size) {
        m_content += "/F";
        m_content += QByteArray::number(font + 1);
        m_content += ' ';
        appendNumber(m_content, sized.size, 6);
        m_content += " Tf\n";
        m_state.font = font;
        m_state.fontSize = sized.size;
    }
    if (m_state.charSpacing != spacing) {
        m_state.charSpacing = spacing;
        appendNumber(m_content, spacing, 6);
        m_content += " Tc\n";
    }
    if (m_state.scale != stretch * 100) {
        m_state.scale = stretch * 100;
        appendNumber(m_content, m_state.scale, 6);
        m_content += " Tz\n";
    }
    setFill(color);
    m_content += "1 0 0 1 ";
    appendPoint(x, y);
    m_content += " Tm ";
    m_content += glyphs;

    if (item.underline) {
        endText();
        const double thickness = std::max(sized.lineThickness, 0.1);
        const double middle = y + underlineOffset(sized.underlinePosition, sized.descent);
        appendRect(QRectF(x, middle - thickness / 2, textWidth * stretch, thickness));
        m_content += " re f\n";
    }
    if (clip) {
        endText();
        m_content += "Q\n";
        m_state = outside;
    }
    return true;
}

bool MonoPdfWriter::appendLine(const DrawItem &item)
{
    QRgb color;
    if (!opaqueColor(item.color, color))
        return false;
    endText();
    setStroke(color, item.penWidth);
    appendPoint(item.rect.left(), item.rect.top());
    m_content += " m ";
    appendPoint(item.rect.right(), item.rect.bottom());
    m_content += " l S\n";
    return true;
}

bool MonoPdfWriter::appendBox(const DrawItem &item)
{
    QRgb stroke;
    QRgb fill = 0;
    if (!opaqueColor(item.color, stroke) || (item.fill.isValid() && !opaqueColor(item.fill, fill)))
        return false;
    const bool stroked = item.penWidth > 0;
    const bool filled = item.fill.isValid();
    if (!stroked && !filled)
        return true;
    endText();
    if (stroked)
        setStroke(stroke, item.penWidth);
    if (filled)
        setFill(fill);
    appendRect(item.rect.normalized());
    m_content += stroked && filled ? " re B\n" : stroked ? " re S\n" : " re f\n";
    return true;
}

void MonoPdfWriter::beginText()
{
    if (!m_state.inText) {
        m_content += "BT\n";
        m_state.inText = true;
    }
}

void MonoPdfWriter::endText()
{
    if (m_state.inText) {
        m_content += "ET\n";
        m_state.inText = false;
    }
}

void MonoPdfWriter::setFill(QRgb color)
{
    if (m_state.fill != color) {
        m_state.fill = color;
        appendColor(m_content, color, "rg");
    }
}

void MonoPdfWriter::setStroke(QRgb color, double width)
{
    if (m_state.stroke != color) {
        m_state.stroke = color;
        appendColor(m_content, color, "RG");
    }
    width = std::isfinite(width) ? std::max(0.0, width) : 0.0; // 0: the thinnest line, as Qt's
    if (m_state.lineWidth != width) {
        m_state.lineWidth = width;
        appendNumber(m_content, width);
        m_content += " w\n";
    }
}

// Page coordinates run down from the top left; PDF's run up from the bottom left.
void MonoPdfWriter::appendPoint(double x, double y)
{
    appendNumber(m_content, x);
    m_content += ' ';
    appendNumber(m_content, m_pageHeight - y);
}

void MonoPdfWriter::appendRect(const QRectF &rect)
{
    appendPoint(rect.left(), rect.bottom());
    m_content += ' ';
    appendNumber(m_content, rect.width());
    m_content += ' ';
    appendNumber(m_content, rect.height());
}

int MonoPdfWriter::fontIndex(const MonoFontFile *file)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].file == file)
            return int(i);
    FontUse use;
    use.file = file;
    use.object = reserveObject();
    m_fonts.push_back(std::move(use));
    return int(m_fonts.size() - 1);
}

int MonoPdfWriter::reserveObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void MonoPdfWriter::beginObject(int number)
{
    m_offsets[std::size_t(number)] = m_offset;
    write(QByteArray::number(number) + " 0 obj\n");
}

void MonoPdfWriter::write(const char *data, qint64 size)
{
    // A failed write shows when the save file is committed.
    m_device.write(data, size);
    m_offset += size;
}

void MonoPdfWriter::writeStream(int number, const QByteArray &data, const QByteArray &extraKeys)
{
    beginObject(number);
    QByteArray head = "<< /Length ";
    head += QByteArray::number(data.size());
    head += extraKeys;
    head += " >>\nstream\n";
    write(head);
    write(data);
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

void MonoPdfWriter::writeFont(const FontUse &font)
{
    const MonoFontFile &face = *font.file;
    const int descendant = reserveObject();
    const int descriptor = reserveObject();
    const int program = reserveObject();
    const int toUnicode = reserveObject();
    const QByteArray ref = " 0 R";

    beginObject(font.object);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + face.postScriptName() +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) + ref +
          "] /ToUnicode " + QByteArray::number(toUnicode) + ref + " >>\nendobj\n");

    // Readers take the default width as a whole number, so the exact advance goes in ranges
    // of used glyphs; a monospaced face needs one, plus one for each zero-width mark.
    QByteArray widths = " /DW " + QByteArray::number(qRound(face.defaultAdvance())) + " /W [";
    std::size_t first = 0;
    std::size_t last = 0;
    double runAdvance = -1;
    auto endRun = [&] {
        if (runAdvance >= 0)
            widths += QByteArray::number(quint64(first)) + ' ' + QByteArray::number(quint64(last)) +
                      ' ' + number(runAdvance) + ' ';
    };
    for (std::size_t glyph = 0; glyph < font.unicode.size(); ++glyph) {
        if (!font.unicode[glyph])
            continue;
        const double advance = face.advance(int(glyph));
        if (advance != runAdvance) {
            endRun();
            first = glyph;
            runAdvance = advance;
        }
        last = glyph;
    }
    endRun();
    if (widths.endsWith(' '))
        widths.chop(1);
    widths += ']';
    beginObject(descendant);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.postScriptName() +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor " +
          QByteArray::number(descriptor) + ref + widths + " /CIDToGIDMap /Identity >>\nendobj\n");

    const QRectF box = face.boundingBox();
    const int flags = 1 | 32 | (face.italic() ? 64 : 0); // fixed pitch, non-symbolic, italic
    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + face.postScriptName() + " /Flags " +
          QByteArray::number(flags) + " /FontBBox [" + number(box.left()) + ' ' +
          number(box.top()) + ' ' + number(box.right()) + ' ' + number(box.bottom()) +
          "] /ItalicAngle " + number(face.italicAngle()) + " /Ascent " + number(face.ascent()) +
          " /Descent " + number(-face.descent()) + " /CapHeight " + number(face.capHeight()) +
          " /StemV " + QByteArray(face.bold() ? "120" : "80") + " /FontFile2 " +
          QByteArray::number(program) + ref + " >>\nendobj\n");

    writeStream(program, face.deflatedFileData(),
                " /Length1 " + QByteArray::number(face.fileData().size()) +
                    " /Filter /FlateDecode");

    // Every glyph drawn maps back to its character, so the text can be selected and found.
    std::vector<std::pair<unsigned, char16_t>> used;
    for (std::size_t glyph = 0; glyph < font.unicode.size(); ++glyph)
        if (font.unicode[glyph])
            used.emplace_back(unsigned(glyph), font.unicode[glyph]);
    const QByteArray cmap = toUnicodeCMap(used);
    writeStream(toUnicode, qCompress(cmap, kContentCompression).mid(4), " /Filter /FlateDecode");
}

void MonoPdfWriter::finish()
{
    QByteArray fonts;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        writeFont(m_fonts[i]);
        fonts += " /F" + QByteArray::number(quint64(i + 1)) + ' ' +
                 QByteArray::number(m_fonts[i].object) + " 0 R";
    }
    beginObject(kResources);
    write("<< /ProcSet [/PDF /Text] /Font <<" + fonts + " >> >>\nendobj\n");

    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    beginObject(kPageTree);
    write("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
          QByteArray::number(quint64(m_pages.size())) + " >>\nendobj\n");
    beginObject(kCatalog);
    write(QByteArrayLiteral("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));

    const int info = reserveObject();
    beginObject(info);
    const QByteArray date =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    write("<< /Title " + textString(m_options.title) + " /Creator " +
          textString(m_options.creator) + " /Producer (ZVPrelo) /CreationDate (D:" + date +
          "Z) >>\nendobj\n");

    const qint64 xref = m_offset;
    QByteArray table =
        "xref\n0 " + QByteArray::number(quint64(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (std::size_t number = 1; number < m_offsets.size(); ++number)
        table += QByteArray::number(m_offsets[number]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(quint64(m_offsets.size())) +
             " /Root 1 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
}

} // namespace pages
