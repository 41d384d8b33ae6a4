/*
 * Turns each Page's draw items into a PDF content stream of text, line and rectangle operators,
 * then at finish() writes one Type0 font with a CIDFontType2 descendant for each face used,
 * embedding the whole TrueType file. addPage() resets the tracked State for every page and returns
 * false at the first item it cannot draw, before that page's content is handed to the document.
 * m_fonts outlives the pages: content streams name fonts /F1, /F2 and so on by index plus one, and
 * each entry's glyph-to-character table gathers every glyph drawn, so finish() can write widths
 * and a ToUnicode map for just those glyphs. Call finish() once, after the last page.
 */
#include "MonoPdfWriter.h"

#include "MonoFontFile.h"
#include "PdfDocument.h"
#include "PdfSyntax.h"
#include "TextMetrics.h"

#include <QIODevice>
#include <QPageSize>

#include <cmath>

namespace pages
{

using namespace pdf;

namespace
{

// Low levels deflate a page of text nearly as well as the slower ones, in a fraction of the time.
constexpr int kContentCompression = 3;

// Paint devices draw an invalid colour as black; anything translucent needs the general path.
bool opaqueColor(const QColor &color, QRgb &rgb)
{
    // An invalid colour becomes opaque black and so passes; any valid colour with alpha below 255
    // makes the caller reject the item.
    rgb = color.isValid() ? color.rgba() : qRgb(0, 0, 0);
    return qAlpha(rgb) == 255;
}

} // namespace

MonoPdfWriter::MonoPdfWriter(QIODevice &device, const PdfOptions &options)
    : m_document(device), m_options(options)
{
}

bool MonoPdfWriter::addPage(const Page &page, const QSizeF &size)
{
    // A zero or negative size in either direction falls back to A4 in points.
    const QSizeF media = size.width() > 0 && size.height() > 0
                             ? size
                             : QPageSize(QPageSize::A4).size(QPageSize::Point);
    m_pageHeight = media.height();
    // Each content stream starts in PDF's default state, so the tracked values must start over
    // too, or an operator the new page needs would be skipped as unchanged.
    m_state = State();
    m_content.truncate(0);
    m_content += "2 J 2 j\n"; // Qt's pens: square caps, bevel joins
    for (const DrawItem &item : page.items) {
        bool drawn = false;
        switch (item.kind) {
        case DrawItem::Kind::Text: drawn = appendText(item); break;
        case DrawItem::Kind::Line: drawn = appendLine(item); break;
        case DrawItem::Kind::Box: drawn = appendBox(item); break;
        // drawn stays false here, so a page with any image is rejected.
        case DrawItem::Kind::Image: break;
        }
        if (!drawn)
            return false;
    }
    // Closes a text object left open by the last item.
    endText();
    m_document.addPage(media, m_content, kContentCompression);
    return true;
}

bool MonoPdfWriter::appendText(const DrawItem &item)
{
    // Empty text draws nothing but does not reject the page.
    if (item.text.isEmpty())
        return true;
    // Wrapping and forced justification need a layout this writer does not do.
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
    // Taken after fontIndex(), whose push_back could move m_fonts; nothing below adds a font, so
    // the reference holds for the loop.
    std::vector<char16_t> &unicode = m_fonts[std::size_t(font)].unicode;

    QByteArray &glyphs = m_glyphs;
    // Four bytes per character, two per code byte, plus slack for the delimiters; the sizing
    // assumes putCode() writes at most two bytes for each byte it encodes.
    glyphs.resize(item.text.size() * 4 + 8);
    char *out = glyphs.data();
    *out++ = '(';
    // The painter's cell, kept in the PDF by character spacing on top of the design advance.
    const double spacing = sized.advance - face.defaultAdvance() * sized.size / 1000;
    double textWidth = 0;
    for (const QChar c : item.text) {
        const int glyph = face.glyph(c);
        // One character without a glyph rejects the whole page, not just this run.
        if (glyph < 0)
            return false;
        // Mirrors what the reader will do: each glyph's own advance scaled to the size, plus the
        // Tc spacing, so a zero-width mark still adds the spacing.
        textWidth += face.advance(glyph) * sized.size / 1000 + spacing;
        // Two-byte glyph ids, high byte first, as Identity-H with the identity CID-to-GID map
        // expects.
        out = putCode(out, char(glyph >> 8));
        out = putCode(out, char(glyph & 0xFF));
        if (unicode.size() <= std::size_t(glyph))
            unicode.resize(std::size_t(glyph) + 1, 0);
        // The first character seen for a glyph keeps the ToUnicode entry; a later character
        // drawing the same glyph does not replace it.
        if (!unicode[std::size_t(glyph)])
            unicode[std::size_t(glyph)] = c.unicode();
    }
    glyphs.truncate(out - glyphs.constData());
    glyphs += ") Tj\n";

    // The geometry of paintPage()'s glyph runs: a box in points, scaled across by the stretch.
    const double stretch = item.stretchX > 0 ? item.stretchX : 1.0;
    // In unstretched units, like textWidth, because Tz applies the stretch to the drawn text.
    const double width = item.rect.width() / stretch;
    double left = 0;
    // Goes negative when right- or centre-aligned text is wider than its box, so the text starts
    // left of it.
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
    // Q reverts colours, text state and line width set inside the clip, so the tracked State goes
    // back to this copy afterwards.
    const State outside = m_state;
    if (clip) {
        // q and clipping paths are not allowed inside a text object, so one open is closed first.
        endText();
        m_content += "q ";
        appendRect(item.rect);
        m_content += " re W n\n";
    }
    beginText();
    // Fonts are compared by index and size alone; the /F name uses index plus one, matching the
    // names finish() binds.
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
    // Tz takes a percentage, so a stretch of 2 becomes 200.
    if (m_state.scale != stretch * 100) {
        m_state.scale = stretch * 100;
        appendNumber(m_content, m_state.scale, 6);
        m_content += " Tz\n";
    }
    setFill(color);
    // An absolute text matrix places every run on its own, without depending on where the previous
    // run ended; appendPoint() flips y to PDF's origin.
    m_content += "1 0 0 1 ";
    appendPoint(x, y);
    m_content += " Tm ";
    m_content += glyphs;

    // The underline is a filled rectangle in the text colour already set by setFill(), drawn
    // outside the text object.
    if (item.underline) {
        endText();
        // A floor of 0.1 point keeps a zero or missing thickness visible.
        const double thickness = std::max(sized.lineThickness, 0.1);
        const double middle = y + underlineOffset(sized.underlinePosition, sized.descent);
        // textWidth is unstretched, so the underline is widened by the stretch to cover the drawn
        // glyphs.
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
    // Path operators are not allowed inside a text object.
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
    // The border colour is checked even when no border will be stroked, so a translucent colour
    // rejects the page anyway.
    if (!opaqueColor(item.color, stroke) || (item.fill.isValid() && !opaqueColor(item.fill, fill)))
        return false;
    const bool stroked = item.penWidth > 0;
    const bool filled = item.fill.isValid();
    // A box with neither border nor fill is accepted and draws nothing.
    if (!stroked && !filled)
        return true;
    endText();
    if (stroked)
        setStroke(stroke, item.penWidth);
    if (filled)
        setFill(fill);
    // Normalized so a box given with negative width or height still yields a positive rectangle
    // for re.
    appendRect(item.rect.normalized());
    // B fills and then strokes the same path.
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
    // The tracked fill starts black, matching PDF's default, so black text needs no rg operator.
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
    // NaN and infinity become 0 and negatives are clamped to 0.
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
    // A page 842 high maps y = 100 from the top to 742 from the bottom.
    appendNumber(m_content, m_pageHeight - y);
}

void MonoPdfWriter::appendRect(const QRectF &rect)
{
    // After the flip the rectangle's bottom edge has the lowest PDF y, so re starts there and runs
    // up by a positive height: top 100, height 20 on a page 842 high gives 722 up to 742.
    appendPoint(rect.left(), rect.bottom());
    m_content += ' ';
    appendNumber(m_content, rect.width());
    m_content += ' ';
    appendNumber(m_content, rect.height());
}

int MonoPdfWriter::fontIndex(const MonoFontFile *file)
{
    // A linear search, over the few faces a report uses.
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].file == file)
            return int(i);
    FontUse use;
    use.file = file;
    // The object number is reserved on first use, so finish() can bind the font's name to it
    // before the font is written.
    use.object = m_document.reserveObject();
    m_fonts.push_back(std::move(use));
    return int(m_fonts.size() - 1);
}

void MonoPdfWriter::writeFont(const FontUse &font)
{
    const MonoFontFile &face = *font.file;
    // All four numbers are reserved first, since each object refers to others by number.
    const int descendant = m_document.reserveObject();
    const int descriptor = m_document.reserveObject();
    const int program = m_document.reserveObject();
    const int toUnicode = m_document.reserveObject();
    const QByteArray ref = " 0 R";

    m_document.writeObject(font.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" +
                                            face.postScriptName() +
                                            " /Encoding /Identity-H /DescendantFonts [" +
                                            QByteArray::number(descendant) + ref + "] /ToUnicode " +
                                            QByteArray::number(toUnicode) + ref + " >>");

    // Readers take the default width as a whole number, so the exact advance goes in ranges
    // of used glyphs; a monospaced face needs one, plus one for each zero-width mark.
    QByteArray widths = " /DW " + QByteArray::number(qRound(face.defaultAdvance())) + " /W [";
    // Used glyphs of equal advance form one range "first last advance"; unused ids between them
    // stay inside it. Glyphs 3, 5 and 9 at 602 and 12 at 0 give "3 9 602 12 12 0".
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
    // Drops the space endRun() leaves after the last range.
    if (widths.endsWith(' '))
        widths.chop(1);
    widths += ']';
    m_document.writeObject(
        descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.postScriptName() +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                        " /FontDescriptor " +
                        QByteArray::number(descriptor) + ref + widths +
                        " /CIDToGIDMap /Identity >>");

    const QRectF box = face.boundingBox();
    const int flags = 1 | 32 | (face.italic() ? 64 : 0); // fixed pitch, non-symbolic, italic
    m_document.writeObject(
        descriptor, "<< /Type /FontDescriptor /FontName /" + face.postScriptName() + " /Flags " +
                        QByteArray::number(flags) + " /FontBBox [" + number(box.left()) + ' ' +
                        number(box.top()) + ' ' + number(box.right()) + ' ' + number(box.bottom()) +
                        "] /ItalicAngle " + number(face.italicAngle()) + " /Ascent " +
                        number(face.ascent()) + " /Descent " + number(-face.descent()) +
                        " /CapHeight " + number(face.capHeight()) + " /StemV " +
                        QByteArray(face.bold() ? "120" : "80") + " /FontFile2 " +
                        QByteArray::number(program) + ref + " >>");

    // Length1 is the size of the uncompressed font file.
    m_document.writeStream(program, face.deflatedFileData(),
                           " /Length1 " + QByteArray::number(face.fileData().size()) +
                               " /Filter /FlateDecode");

    // Every glyph drawn maps back to its character, so the text can be selected and found.
    std::vector<std::pair<unsigned, char16_t>> used;
    // Pairs come out in ascending glyph order, one for each glyph drawn on any page.
    for (std::size_t glyph = 0; glyph < font.unicode.size(); ++glyph)
        if (font.unicode[glyph])
            used.emplace_back(unsigned(glyph), font.unicode[glyph]);
    const QByteArray cmap = toUnicodeCMap(used);
    m_document.writeDeflated(toUnicode, cmap, kContentCompression);
}

void MonoPdfWriter::finish()
{
    QByteArray fonts;
    // Fonts are written and named in m_fonts order, so /F1 is index 0, as appendText() assumes.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        writeFont(m_fonts[i]);
        fonts += " /F" + QByteArray::number(quint64(i + 1)) + ' ' +
                 QByteArray::number(m_fonts[i].object) + " 0 R";
    }
    // One resource dictionary with every font serves all pages.
    m_document.finish(" /Font <<" + fonts + " >>", m_options);
}

} // namespace pages
