/*
 * Turns report pages into PDF content streams that draw each item where paintPage() draws it, then
 * writes the shared fonts and resources at the end. addPage() resets the per-page drawing state,
 * then walks the page's items. Text becomes glyph runs in Type0 fonts, lines and boxes become path
 * operators, and pictures become image objects that are written as soon as they are first seen.
 * Fonts, images and opacity states gather in members that outlive each page. finish() turns them
 * into one resource dictionary after the last page, so every page's font, image and opacity names
 * must match the names written there.
 */
#include "PagePdfWriter.h"

#include "PdfSyntax.h"
#include "TrueTypeFace.h"

#include <QPageSize>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace pages
{

using namespace pdf;

namespace
{

// Low levels deflate a page of text nearly as well as the slower ones, in a fraction of the time.
constexpr int kContentCompression = 3;
constexpr int kImageCompression = 6;

// Paint devices draw an invalid colour as black.
QRgb rgbaOf(const QColor &color)
{
    return color.isValid() ? color.rgba() : qRgb(0, 0, 0);
}

// Six capital letters that name a subset, the same for the same glyphs.
QByteArray subsetTag(const std::vector<bool> &used)
{
    // A hash over the ids of every used glyph, so the same set of glyphs always gives the same
    // tag, whatever the order the pages used them in.
    quint64 hash = 1469598103934665603ULL;
    for (std::size_t glyph = 0; glyph < used.size(); ++glyph)
        if (used[glyph])
            hash = (hash ^ glyph) * 1099511628211ULL;
    QByteArray tag(6, 'A');
    // The hash's base-26 digits, lowest first, become the letters A to Z.
    for (char &c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

} // namespace

// The document writes to the given device; the options are kept for finish().
PagePdfWriter::PagePdfWriter(QIODevice &device, const PdfOptions &options)
    : m_document(device), m_options(options)
{
}

PagePdfWriter::~PagePdfWriter() = default;

// Each page gets a fresh content buffer and a fresh State, because every PDF content stream starts
// from the default graphics state. m_pageHeight is set before any item so that appendPoint() can
// flip y.
bool PagePdfWriter::addPage(const Page &page, const QSizeF &size)
{
    const QSizeF media = size.width() > 0 && size.height() > 0
                             ? size
                             : QPageSize(QPageSize::A4).size(QPageSize::Point);
    m_pageHeight = media.height();
    m_state = State();
    m_content.truncate(0);
    m_content += "2 J 2 j\n"; // Qt's pens: square caps, bevel joins
    for (const DrawItem &item : page.items) {
        switch (item.kind) {
        case DrawItem::Kind::Text:
            if (!appendText(item))
                return false;
            break;
        case DrawItem::Kind::Line: appendLine(item); break;
        case DrawItem::Kind::Box: appendBox(item); break;
        case DrawItem::Kind::Image: appendImage(item); break;
        }
    }
    // A text object left open by the last run must be closed before the stream ends.
    endText();
    m_document.addPage(media, m_content, kContentCompression);
    return true;
}

bool PagePdfWriter::appendText(const DrawItem &item)
{
    // Empty text draws nothing, and the page is not refused for it.
    if (item.text.isEmpty())
        return true;
    // A stretched font is drawn with a stretch of Qt's own making.
    if (item.font.stretch() != QFont::AnyStretch && item.font.stretch() != QFont::Unstretched)
        return false;
    // A member buffer reused for every text item, so its vectors keep their capacity from one item
    // to the next.
    PlacedText &placed = m_placed;
    // The fixed-pitch placement is tried first; when neither placement can place the text, the
    // whole page is refused.
    if (!placeMonospacedRun(item, placed) && !placeLaidOutText(item, placed))
        return false;
    const double stretch = item.stretchX > 0 ? item.stretchX : 1.0;
    // Q brings back the graphics state from before q, so the tracked state must go back to that
    // state too, or later operators would be skipped wrongly.
    const State outside = m_state;
    if (placed.clip) {
        endText();
        m_content += "q ";
        appendRect(item.rect);
        // W n sets the clip to the item's box without painting the rectangle.
        m_content += " re W n\n";
    }
    for (const PlacedRun &run : placed.runs)
        if (!appendRun(run, placed, item, stretch))
            return false;
    if (!placed.underlines.empty()) {
        endText();
        setFill(item.color);
        const double unit = placed.unit;
        // Underlines come in placed units relative to the box, with the stretch applied only
        // across. For example, left 10, unit 0.5, stretch 2 and a box left of 100 give x = 100 +
        // 10 × 0.5 × 2 = 110.
        for (const QRectF &underline : placed.underlines) {
            appendRect(QRectF(item.rect.left() + underline.left() * unit * stretch,
                              item.rect.top() + underline.top() * unit,
                              underline.width() * unit * stretch, underline.height() * unit));
            m_content += " re f\n";
        }
    }
    if (placed.clip) {
        endText();
        m_content += "Q\n";
        m_state = outside;
    }
    return true;
}

bool PagePdfWriter::appendRun(const PlacedRun &run, const PlacedText &placed, const DrawItem &item,
                              double stretch)
{
    // -1 means the face cannot be embedded, so the page is refused.
    const int index = faceIndex(run.font);
    if (index < 0)
        return false;
    Face &face = m_faces[std::size_t(index)];
    const TrueTypeFace &file = *face.file;
    // Qt strengthens or slants a face that lacks what was asked for; the outlines embedded
    // would not show that.
    if ((item.font.weight() >= QFont::DemiBold && !file.bold() &&
         file.weightClass() < QFont::DemiBold) ||
        (item.font.style() != QFont::StyleNormal && !file.italic()))
        return false;
    const double unit = placed.unit;
    // A zero or non-finite size draws nothing but does not refuse the page.
    const double size = run.font.pixelSize() * unit;
    if (!(size > 0) || !std::isfinite(size))
        return true;

    for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
        const quint32 glyph = run.glyphs[i];
        // A glyph id past the face's glyph count could not be subset, so the page is refused.
        if (glyph >= quint32(file.glyphCount()))
            return false;
        if (face.used.size() <= glyph) {
            face.used.resize(glyph + 1, false);
            face.text.resize(glyph + 1);
        }
        face.used[glyph] = true;
        const auto [from, to] = run.characters[std::size_t(i)];
        // Only the first text seen for a glyph is kept for the ToUnicode map; [from, to) indexes
        // placed.text.
        if (to > from && face.text[glyph].isEmpty())
            face.text[glyph] = placed.text.mid(from, to - from);
    }

    beginText();
    // Tf and Tz are written only when they change. The font resource name is index + 1, the same
    // /F number that finish() gives.
    if (m_state.font != index || m_state.fontSize != size) {
        m_content += "/F";
        m_content += QByteArray::number(index + 1);
        m_content += ' ';
        appendNumber(m_content, size, 6);
        m_content += " Tf\n";
        m_state.font = index;
        m_state.fontSize = size;
    }
    if (m_state.scale != stretch * 100) {
        // Tz takes a percentage, so a stretch of 0.8 gives 80.
        m_state.scale = stretch * 100;
        appendNumber(m_content, m_state.scale, 6);
        m_content += " Tz\n";
    }
    setFill(item.color);

    // Glyphs go where Qt placed them: the reader advances by the embedded widths, and the
    // difference, where there is one, is put in the array between glyphs.
    const double perUnit = size / 1000;
    double pen = 0;      // where the reader's pen stands, in points from the box before stretch
    double baseline = 0; // of the glyphs being written
    bool open = false;   // a TJ array is being written
    bool inString = false;
    // Glyph codes and adjustments gather here and go to the content a line at a time.
    std::string codes;
    codes.reserve(std::size_t(run.glyphs.size()) * 3 + 16);
    const auto flush = [&] {
        m_content.append(codes.data(), qsizetype(codes.size()));
        codes.clear();
    };
    for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
        const QPointF at = run.positions[i] * unit;
        // The first glyph, or a glyph on a different baseline, starts a new TJ array at an
        // absolute Tm position. The pending codes are flushed first, so that Tm comes after the
        // array it closes.
        if (!open || std::abs(at.y() - baseline) > 1e-4) {
            if (open) {
                codes += inString ? ")] TJ\n" : "] TJ\n";
                flush();
            }
            m_content += "1 0 0 1 ";
            appendPoint(item.rect.left() + at.x() * stretch, item.rect.top() + at.y());
            m_content += " Tm [";
            pen = at.x();
            baseline = at.y();
            open = true;
            inString = false;
        } else {
            // Positive adjustments move the pen left. For example, with the pen at 12.00 and the
            // glyph at 11.95 (size 10), round(0.05 / 0.01) = 5, and the pen becomes 11.95.
            const double adjustment = std::round((pen - at.x()) / perUnit);
            if (adjustment != 0) {
                if (inString)
                    codes += ')';
                char number[24];
                const auto written = std::to_chars(number, number + sizeof number,
                                                   static_cast<long long>(adjustment));
                codes.append(number, std::size_t(written.ptr - number));
                inString = false;
                pen -= adjustment * perUnit;
            }
        }
        if (!inString) {
            codes += '(';
            inString = true;
        }
        // Two-byte glyph codes, high byte first, which the Identity encoding maps straight to
        // glyph ids.
        const quint32 glyph = run.glyphs[i];
        char code[4];
        char *end = putCode(code, char(glyph >> 8));
        end = putCode(end, char(glyph & 0xFF));
        codes.append(code, std::size_t(end - code));
        // The reader advances by the same width that writeFont() puts in /W, so pen tracks where
        // the reader will be.
        pen += file.advance(glyph) * perUnit;
    }
    if (open) {
        codes += inString ? ")] TJ\n" : "] TJ\n";
        flush();
    }
    return true;
}

// A line from the box's top left to its bottom right, as paintPage() draws it; y is flipped by
// appendPoint().
void PagePdfWriter::appendLine(const DrawItem &item)
{
    endText();
    setStroke(item.color, item.penWidth);
    appendPoint(item.rect.left(), item.rect.top());
    m_content += " m ";
    appendPoint(item.rect.right(), item.rect.bottom());
    m_content += " l S\n";
}

void PagePdfWriter::appendBox(const DrawItem &item)
{
    const bool stroked = item.penWidth > 0;
    const bool filled = item.fill.isValid();
    // Neither a pen nor a fill draws nothing, so no operators are emitted.
    if (!stroked && !filled)
        return;
    endText();
    if (stroked)
        setStroke(item.color, item.penWidth);
    if (filled)
        setFill(item.fill);
    // Normalized, so a box with a negative width or height still gives a positive re rectangle. B
    // both fills and strokes.
    appendRect(item.rect.normalized());
    m_content += stroked && filled ? " re B\n" : stroked ? " re S\n" : " re f\n";
}

void PagePdfWriter::appendImage(const DrawItem &item)
{
    const QRectF rect = item.rect;
    if (item.image.isNull() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    // The resource name /Im plus the object number matches the name finish() writes in the XObject
    // dictionary.
    const int object = imageObject(item.image);
    endText();
    m_content += "q ";
    appendNumber(m_content, rect.width());
    m_content += " 0 0 ";
    appendNumber(m_content, rect.height());
    m_content += ' ';
    // cm maps the image's unit square onto the box. Its origin is the box's bottom edge, flipped
    // into PDF space.
    appendPoint(rect.left(), rect.bottom());
    m_content += " cm /Im";
    m_content += QByteArray::number(object);
    m_content += " Do Q\n";
}

int PagePdfWriter::imageObject(const QImage &image)
{
    // The same QImage, shared across items or pages, is written once and referenced by its object
    // number.
    const auto found = m_images.constFind(image.cacheKey());
    if (found != m_images.constEnd())
        return *found;
    const int width = image.width();
    const int height = image.height();
    QByteArray pixels;
    QByteArray alpha;
    QByteArray colorSpace = "/DeviceRGB";
    // Colour and alpha go to separate streams, with the alpha as a soft mask. The mask is dropped
    // when every pixel is fully opaque.
    if (image.hasAlphaChannel()) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        pixels.resize(qsizetype(width) * height * 3);
        alpha.resize(qsizetype(width) * height);
        char *rgb = pixels.data();
        char *a = alpha.data();
        bool opaque = true;
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                *rgb++ = char(qRed(line[x]));
                *rgb++ = char(qGreen(line[x]));
                *rgb++ = char(qBlue(line[x]));
                *a++ = char(qAlpha(line[x]));
                opaque = opaque && qAlpha(line[x]) == 255;
            }
        }
        if (opaque)
            alpha.clear();
    } else if (image.isGrayscale()) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        colorSpace = "/DeviceGray";
        for (int y = 0; y < height; ++y)
            pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), width);
    } else {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)),
                          qsizetype(width) * 3);
    }
    const QByteArray size =
        " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height);
    QByteArray keys = " /Type /XObject /Subtype /Image" + size + " /ColorSpace " + colorSpace +
                      " /BitsPerComponent 8";
    if (!alpha.isEmpty()) {
        // The mask object is written first, so the image's keys can reference its number.
        const int mask = m_document.reserveObject();
        m_document.writeDeflated(mask, alpha, kImageCompression,
                                 " /Type /XObject /Subtype /Image" + size +
                                     " /ColorSpace /DeviceGray /BitsPerComponent 8");
        keys += " /SMask " + QByteArray::number(mask) + " 0 R";
    }
    const int object = m_document.reserveObject();
    m_document.writeDeflated(object, pixels, kImageCompression, keys);
    m_images.insert(image.cacheKey(), object);
    return object;
}

// Both text helpers do nothing when the state already matches, so callers can call them freely
// before each operator.
void PagePdfWriter::beginText()
{
    if (!m_state.inText) {
        m_content += "BT\n";
        m_state.inText = true;
    }
}

void PagePdfWriter::endText()
{
    if (m_state.inText) {
        m_content += "ET\n";
        m_state.inText = false;
    }
}

void PagePdfWriter::setFill(const QColor &color)
{
    const QRgb rgba = rgbaOf(color);
    setAlpha(qAlpha(rgba), false);
    // The colour is compared with its alpha forced opaque, because opacity goes through
    // setAlpha(). For example, half-transparent red and opaque red share one rg.
    const QRgb rgb = rgba | 0xFF000000;
    if (m_state.fill != rgb) {
        m_state.fill = rgb;
        appendColor(m_content, rgb, "rg");
    }
}

void PagePdfWriter::setStroke(const QColor &color, double width)
{
    const QRgb rgba = rgbaOf(color);
    setAlpha(qAlpha(rgba), true);
    const QRgb rgb = rgba | 0xFF000000;
    if (m_state.stroke != rgb) {
        m_state.stroke = rgb;
        appendColor(m_content, rgb, "RG");
    }
    // A NaN, an infinite or a negative width becomes 0.
    width = std::isfinite(width) ? std::max(0.0, width) : 0.0; // 0: the thinnest line, as Qt's
    if (m_state.lineWidth != width) {
        m_state.lineWidth = width;
        appendNumber(m_content, width);
        m_content += " w\n";
    }
}

// Translucent colours through named graphics states, one for each opacity used.
void PagePdfWriter::setAlpha(int alpha, bool stroke)
{
    int &current = stroke ? m_state.strokeAlpha : m_state.fillAlpha;
    if (current == alpha)
        return;
    current = alpha;
    // The stroke flag sits in bit 8 above the 8-bit alpha. For example, a stroke alpha of 128 is
    // key 0x180 and the name /SA128; finish() splits the key the same way.
    const int key = alpha | (stroke ? 0x100 : 0);
    if (!m_alphas.contains(key))
        m_alphas.append(key);
    m_content += stroke ? "/SA" : "/FA";
    m_content += QByteArray::number(alpha);
    m_content += " gs\n";
}

// Page coordinates run down from the top left; PDF's run up from the bottom left.
void PagePdfWriter::appendPoint(double x, double y)
{
    appendNumber(m_content, x);
    m_content += ' ';
    appendNumber(m_content, m_pageHeight - y);
}

void PagePdfWriter::appendRect(const QRectF &rect)
{
    // PDF's re takes the lower-left corner and a height that goes up, so the page rectangle's
    // bottom edge supplies the corner.
    appendPoint(rect.left(), rect.bottom());
    m_content += ' ';
    appendNumber(m_content, rect.width());
    m_content += ' ';
    appendNumber(m_content, rect.height());
}

int PagePdfWriter::faceIndex(const QRawFont &raw)
{
    const auto found = m_faceOfRaw.constFind(raw);
    if (found != m_faceOfRaw.constEnd())
        return *found;
    // Sizes of a face are different raw fonts; the face is one.
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' +
                        QString::fromLatin1(raw.fontTable("head").toBase64());
    // -2 marks a key not yet seen; -1 is stored as well, so an unusable face is checked only once.
    int index = m_faceOfKey.value(key, -2);
    if (index == -2) {
        auto file = std::make_unique<TrueTypeFace>(raw);
        if (file->usable()) {
            Face face;
            face.file = std::move(file);
            // The font object number is reserved at first use, and the object is written in
            // finish().
            face.object = m_document.reserveObject();
            m_faces.push_back(std::move(face));
            index = int(m_faces.size() - 1);
        } else {
            index = -1;
        }
        m_faceOfKey.insert(key, index);
    }
    m_faceOfRaw.insert(raw, index);
    return index;
}

void PagePdfWriter::writeFont(const Face &face)
{
    const TrueTypeFace &file = *face.file;
    // The font is written as a Type0 font whose CIDs are the glyph ids (Identity, CIDToGIDMap
    // /Identity).
    const int descendant = m_document.reserveObject();
    const int descriptor = m_document.reserveObject();
    const int program = m_document.reserveObject();
    const int toUnicode = m_document.reserveObject();
    const QByteArray ref = " 0 R";
    const QByteArray name = subsetTag(face.used) + '+' + file.postScriptName();

    m_document.writeObject(face.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                            " /Encoding /Identity-H /DescendantFonts [" +
                                            QByteArray::number(descendant) + ref + "] /ToUnicode " +
                                            QByteArray::number(toUnicode) + ref + " >>");

    // Each run of consecutive used glyphs with its widths.
    QByteArray widths = " /W [";
    // Consecutive used glyphs share one entry. For example, glyphs 3, 4 and 7 give /W [3 [w3 w4] 7
    // [w7]]. /DW 0 gives unused glyphs no width.
    for (std::size_t glyph = 0; glyph < face.used.size();) {
        if (!face.used[glyph]) {
            ++glyph;
            continue;
        }
        widths += QByteArray::number(quint64(glyph)) + " [";
        for (; glyph < face.used.size() && face.used[glyph]; ++glyph) {
            appendNumber(widths, file.advance(quint32(glyph)));
            widths += ' ';
        }
        widths.chop(1);
        widths += "] ";
    }
    if (widths.endsWith(' '))
        widths.chop(1);
    widths += ']';
    m_document.writeObject(descendant,
                           "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                               "/Supplement 0 >> /FontDescriptor " +
                               QByteArray::number(descriptor) + ref + " /DW 0" + widths +
                               " /CIDToGIDMap /Identity >>");

    const QRectF box = file.boundingBox();
    // These are the PDF descriptor flags for fixed pitch, nonsymbolic and italic.
    const int flags = (file.fixedPitch() ? 1 : 0) | 32 | (file.italic() ? 64 : 0);
    m_document.writeObject(
        descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                        QByteArray::number(flags) + " /FontBBox [" + number(box.left()) + ' ' +
                        number(box.top()) + ' ' + number(box.right()) + ' ' + number(box.bottom()) +
                        "] /ItalicAngle " + number(file.italicAngle()) + " /Ascent " +
                        number(file.ascent()) + " /Descent " + number(file.descent()) +
                        " /CapHeight " + number(file.capHeight()) + " /StemV " +
                        QByteArray(file.bold() ? "120" : "80") + " /FontFile2 " +
                        QByteArray::number(program) + ref + " >>");

    // Only the used glyphs are embedded, under the name tagged by subsetTag().
    const QByteArray subset = file.subset(face.used);
    m_document.writeDeflated(program, subset, kImageCompression,
                             " /Length1 " + QByteArray::number(subset.size()));

    // Every glyph drawn maps back to its characters, so the text can be selected and found.
    std::vector<std::pair<unsigned, QString>> used;
    for (std::size_t glyph = 0; glyph < face.used.size(); ++glyph)
        if (face.used[glyph] && !face.text[glyph].isEmpty())
            used.emplace_back(unsigned(glyph), face.text[glyph]);
    m_document.writeDeflated(toUnicode, toUnicodeCMap(used), kContentCompression);
}

void PagePdfWriter::finish()
{
    // Fonts are written only here, because a face's used glyphs can grow on any page. All pages
    // share this one resource dictionary.
    QByteArray resources;
    if (!m_faces.empty()) {
        resources += " /Font <<";
        for (std::size_t i = 0; i < m_faces.size(); ++i) {
            writeFont(m_faces[i]);
            resources += " /F" + QByteArray::number(quint64(i + 1)) + ' ' +
                         QByteArray::number(m_faces[i].object) + " 0 R";
        }
        resources += " >>";
    }
    if (!m_images.isEmpty()) {
        resources += " /XObject <<";
        // The order does not matter, because each name carries its own object number.
        for (const int object : m_images)
            resources +=
                " /Im" + QByteArray::number(object) + ' ' + QByteArray::number(object) + " 0 R";
        resources += " >>";
    }
    if (!m_alphas.isEmpty()) {
        resources += " /ExtGState <<";
        for (const int key : m_alphas) {
            const bool stroke = key & 0x100;
            const int alpha = key & 0xFF;
            // CA sets the stroke opacity and ca the fill opacity, with alpha scaled from 0–255 to
            // 0–1.
            resources += (stroke ? " /SA" : " /FA") + QByteArray::number(alpha) +
                         (stroke ? " << /CA " : " << /ca ") + number(alpha / 255.0) + " >>";
        }
        resources += " >>";
    }
    m_document.finish(resources, m_options);
}

} // namespace pages
