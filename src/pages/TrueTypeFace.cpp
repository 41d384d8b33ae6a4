/*
 * Reads a TrueType face through QRawFont's tables and turns it into what a PDF font needs: the
 * constructor scales the head, hhea, hmtx, post and OS/2 metrics to 1000 units per em, reads style
 * flags and a PostScript name, and gives up early on faces lacking glyf or loca or carrying
 * variation or colour tables. subset() then writes a new sfnt file that holds only the used
 * glyphs, glyph 0 and every component of a kept composite, with hinting instructions stripped. The
 * big-endian helpers read 0 and skip writes outside their data, so a truncated table yields zeros
 * instead of reading past its end.
 */
#include "TrueTypeFace.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace pages
{

namespace
{

// Advances and boxes are multiplied by kUnits / unitsPerEm: in a 2048-unit face an advance of 1229
// becomes about 600.
constexpr double kUnits = 1000.0; // glyph space of PDF fonts

// Composite glyph component flags.
constexpr quint16 kArgsAreWords = 0x0001;
constexpr quint16 kHaveScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kHaveXYScale = 0x0040;
constexpr quint16 kHaveTwoByTwo = 0x0080;
constexpr quint16 kHaveInstructions = 0x0100;

// Returns 0 for any read that would pass either end of the data; callers use that as "absent".
quint16 u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return qFromBigEndian<quint16>(data.constData() + at);
}

// Reinterprets the same two bytes as signed, so 0xFFFF reads as -1.
qint16 s16(const QByteArray &data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

// Writes that would fall outside the data are dropped without notice.
void put16(QByteArray &data, qsizetype at, quint16 value)
{
    if (at >= 0 && at + 2 <= data.size())
        qToBigEndian<quint16>(value, data.data() + at);
}

void put32(QByteArray &data, qsizetype at, quint32 value)
{
    if (at >= 0 && at + 4 <= data.size())
        qToBigEndian<quint32>(value, data.data() + at);
}

void append16(QByteArray &out, quint16 value)
{
    const char bytes[2] = {char(value >> 8), char(value & 0xFF)};
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    append16(out, quint16(value >> 16));
    append16(out, quint16(value & 0xFFFF));
}

// Sums big-endian 32-bit words modulo 2^32, as sfnt table checksums are defined; a 5-byte table
// adds its first word plus its fifth byte shifted into the top of a zero-padded word.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const qsizetype whole = data.size() / 4 * 4;
    for (qsizetype at = 0; at < whole; at += 4)
        sum += u32(data, at);
    if (whole < data.size()) {
        char tail[4] = {0, 0, 0, 0};
        memcpy(tail, data.constData() + whole, std::size_t(data.size() - whole));
        sum += qFromBigEndian<quint32>(tail);
    }
    return sum;
}

// The end of a composite glyph's component records, and the components it names.
qsizetype components(const QByteArray &glyph, std::vector<quint16> *found, QByteArray *cleared)
{
    // Starts past the 10-byte glyph header (contour count and bounding box). Each record is flags
    // and glyph id, 2 or 4 bytes of arguments, then 0, 2, 4 or 8 bytes of scale: flags 0x0021
    // advance 8 bytes and go on to the next record.
    qsizetype at = 10;
    for (;;) {
        // A record cut short ends the walk at the glyph's end.
        if (at + 4 > glyph.size())
            return glyph.size();
        const quint16 flags = u16(glyph, at);
        if (found)
            found->push_back(u16(glyph, at + 2));
        if (cleared)
            put16(*cleared, at, flags & ~kHaveInstructions);
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale)
            at += 2;
        else if (flags & kHaveXYScale)
            at += 4;
        else if (flags & kHaveTwoByTwo)
            at += 8;
        // The last record's end, clamped to the glyph; a composite's instructions follow it and
        // are cut off by the caller.
        if (!(flags & kMoreComponents))
            return std::min(at, glyph.size());
    }
}

// The glyph without its hinting instructions, which need the tables left out.
QByteArray withoutInstructions(const QByteArray &glyph)
{
    // Empty glyphs and headers too short to parse come back unchanged.
    if (glyph.size() < 10)
        return glyph;
    const qint16 contours = s16(glyph, 0);
    if (contours >= 0) {
        // In a simple glyph the instruction length follows the contour end points: 2 contours put
        // it at byte 14; it is rewritten as 0 and the instruction bytes are dropped.
        const qsizetype at = 10 + 2 * qsizetype(contours);
        const qsizetype length = u16(glyph, at);
        // A length running past the glyph leaves the glyph as it is.
        if (at + 2 + length > glyph.size())
            return glyph;
        QByteArray stripped = glyph.left(at);
        append16(stripped, 0);
        stripped += glyph.mid(at + 2 + length);
        return stripped;
    }
    // Composite: the instructions flag is cleared in each record and the bytes after the last
    // record are truncated.
    QByteArray stripped = glyph;
    const qsizetype end = components(glyph, nullptr, &stripped);
    stripped.truncate(end);
    return stripped;
}

// A name PDF accepts after the slash: printable ASCII without delimiters.
QByteArray pdfName(const QString &name)
{
    // Characters outside the allowed set are dropped, not escaped: "My Font(Bold)" gives
    // "MyFontBold".
    QByteArray out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u > 32 && u < 127 && !QByteArrayView("()<>[]{}/%#").contains(char(u)))
            out += char(u);
    }
    return out;
}

QByteArray postScriptNameOf(const QRawFont &raw)
{
    // Name table: record count at byte 2, string storage offset at 4, 12-byte records from byte 6;
    // only name id 6 is read.
    const QByteArray name = raw.fontTable("name");
    const int count = u16(name, 2);
    const qsizetype strings = u16(name, 4);
    QString mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (u16(name, record + 6) != 6)
            continue;
        const int platform = u16(name, record);
        const qsizetype length = u16(name, record + 8);
        const qsizetype offset = strings + u16(name, record + 10);
        if (offset + length > name.size())
            continue;
        // Unicode and Windows names are UTF-16 big-endian; the first that is still non-empty after
        // filtering wins outright.
        if (platform == 3 || platform == 0) {
            QString text;
            for (qsizetype at = offset; at + 1 < offset + length; at += 2)
                text += QChar(u16(name, at));
            const QByteArray result = pdfName(text);
            if (!result.isEmpty())
                return result;
        } else if (platform == 1 && mac.isEmpty()) {
            mac = QString::fromLatin1(name.mid(offset, length));
        }
    }
    QByteArray result = pdfName(mac);
    if (result.isEmpty())
        result = pdfName(raw.familyName() + u'-' + raw.styleName());
    return result;
}

} // namespace

TrueTypeFace::TrueTypeFace(const QRawFont &raw) : m_raw(raw)
{
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray hmtx = raw.fontTable("hmtx");
    // Minimum sizes cover every field read below; a face that fails any check returns before
    // m_usable is set.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() ||
        raw.fontTable("loca").isEmpty() || raw.fontTable("glyf").isEmpty())
        return;
    // Variation and colour (bitmaps, layers, pictures) are drawn from tables left out here.
    for (const char *tag : {"fvar", "CBDT", "sbix", "COLR", "SVG "})
        if (!raw.fontTable(tag).isEmpty())
            return;
    // unitsPerEm is clamped to at least 16, so a zero or missing value cannot make the scale
    // infinite.
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    const double scale = kUnits / m_unitsPerEm;
    m_box = QRectF(QPointF(s16(head, 36) * scale, s16(head, 38) * scale),
                   QPointF(s16(head, 40) * scale, s16(head, 42) * scale));
    m_ascent = s16(hhea, 4) * scale;
    m_descent = s16(hhea, 6) * scale;
    // A guess used unless an OS/2 table of version 2 or later gives a positive cap height at byte
    // 88.
    m_capHeight = m_ascent * 0.7;
    m_numberOfHMetrics = u16(hhea, 34);
    const int glyphs = u16(maxp, 4);
    // hmtx must hold numberOfHMetrics full 4-byte records before any advance is read.
    if (m_numberOfHMetrics < 1 || hmtx.size() < qsizetype(m_numberOfHMetrics) * 4)
        return;
    m_advances.resize(std::size_t(glyphs));
    // Glyphs past the last full record share its advance: with 3 records, glyph 5 reads record 2
    // at byte 8.
    for (int glyph = 0; glyph < glyphs; ++glyph)
        m_advances[std::size_t(glyph)] =
            u16(hmtx, qsizetype(std::min(glyph, m_numberOfHMetrics - 1)) * 4) * scale;

    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
        // italicAngle is 16.16 fixed point: 0xFFF10000 gives -15.0.
        m_italicAngle = qint32(u32(post, 4)) / 65536.0;
        m_fixedPitch = u32(post, 12) != 0;
    }
    const QByteArray os2 = raw.fontTable("OS/2");
    // fsSelection bit 0 (italic) or bit 9 (oblique) mark italic, bit 5 bold; a version of 0xFFFF
    // is treated as no OS/2 table.
    if (os2.size() >= 64 && u16(os2, 0) != 0xFFFF) {
        const quint16 selection = u16(os2, 62);
        m_italic = selection & (1 | 512);
        m_bold = selection & 32;
        m_weightClass = u16(os2, 4);
        if (u16(os2, 0) >= 2 && os2.size() >= 90 && s16(os2, 88) > 0)
            m_capHeight = s16(os2, 88) * scale;
    } else {
        // Without OS/2, head's macStyle gives bold in bit 0 and italic in bit 1, and the weight is
        // taken as 700 or 400.
        const quint16 style = u16(head, 44);
        m_bold = style & 1;
        m_italic = style & 2;
        m_weightClass = m_bold ? 700 : 400;
    }
    m_postScriptName = postScriptNameOf(raw);
    m_usable = glyphs > 0 && !m_postScriptName.isEmpty();
}

QByteArray TrueTypeFace::subset(const std::vector<bool> &used) const
{
    const QByteArray head = m_raw.fontTable("head");
    const QByteArray loca = m_raw.fontTable("loca");
    const QByteArray glyf = m_raw.fontTable("glyf");
    const int glyphs = glyphCount();
    // indexToLocFormat nonzero means 32-bit offsets; short ones store half the byte offset, hence
    // the doubling.
    const bool longOffsets = s16(head, 50) != 0;
    const auto offset = [&](int glyph) -> qsizetype {
        return longOffsets ? qsizetype(u32(loca, qsizetype(glyph) * 4))
                           : qsizetype(u16(loca, qsizetype(glyph) * 2)) * 2;
    };
    const auto glyphData = [&](int glyph) {
        const qsizetype from = offset(glyph);
        const qsizetype to = offset(glyph + 1);
        // Offsets out of order or past glyf give an empty glyph.
        return to > from && to <= glyf.size() ? glyf.mid(from, to - from) : QByteArray();
    };

    // The glyphs used and every glyph a composite among them is made of.
    std::vector<bool> kept(std::size_t(glyphs), false);
    // A worklist: kept glyphs push their components, and the kept check below makes each glyph
    // processed once even when composites share parts.
    std::vector<quint16> pending{0}; // .notdef is always kept
    for (std::size_t glyph = 0; glyph < used.size() && glyph < kept.size(); ++glyph)
        if (used[glyph])
            pending.push_back(quint16(glyph));
    int last = 0;
    while (!pending.empty()) {
        const quint16 glyph = pending.back();
        pending.pop_back();
        if (glyph >= glyphs || kept[glyph])
            continue;
        kept[glyph] = true;
        last = std::max<int>(last, glyph);
        const QByteArray data = glyphData(glyph);
        if (data.size() >= 10 && s16(data, 0) < 0)
            components(data, &pending, nullptr);
    }
    // Glyph ids are not renumbered, so every id up to the highest kept one stays; with used {3, 7}
    // the count is 8 and glyphs 1, 2, 4, 5 and 6 get equal loca offsets, meaning no outline.
    const int count = last + 1;

    QByteArray newGlyf;
    QByteArray newLoca;
    for (int glyph = 0; glyph < count; ++glyph) {
        append32(newLoca, quint32(newGlyf.size()));
        if (!kept[std::size_t(glyph)])
            continue;
        newGlyf += withoutInstructions(glyphData(glyph));
        // Padding each glyph to 4 bytes keeps every long loca offset aligned.
        while (newGlyf.size() % 4)
            newGlyf += '\0';
    }
    append32(newLoca, quint32(newGlyf.size()));

    // The first `metrics` entries are 4-byte advance records, the rest 2-byte side bearings; a
    // source hmtx shorter than that is padded with zeros.
    const int metrics = std::min(m_numberOfHMetrics, count);
    QByteArray hmtx =
        m_raw.fontTable("hmtx").left(qsizetype(metrics) * 4 + qsizetype(count - metrics) * 2);
    hmtx.resize(qsizetype(metrics) * 4 + qsizetype(count - metrics) * 2, '\0');
    QByteArray hhea = m_raw.fontTable("hhea");
    put16(hhea, 34, quint16(metrics));
    QByteArray maxp = m_raw.fontTable("maxp");
    put16(maxp, 4, quint16(count));
    QByteArray newHead = head;
    // checkSumAdjustment must be zero while checksums are taken; indexToLocFormat becomes 1
    // because the new loca is always long.
    put32(newHead, 8, 0); // the whole file's checksum, set below
    put16(newHead, 50, 1);
    // Version 3 post keeps only its 32-byte header, since it stores no glyph names.
    QByteArray post = m_raw.fontTable("post").left(32);
    post.resize(32, '\0');
    put32(post, 0, 0x00030000); // no glyph names
    const QByteArray os2 = m_raw.fontTable("OS/2");

    // Sorted by tag, as readers may look them up by halving.
    std::vector<std::pair<std::array<char, 4>, QByteArray>> tables;
    if (!os2.isEmpty())
        tables.push_back({{'O', 'S', '/', '2'}, os2});
    tables.push_back({{'g', 'l', 'y', 'f'}, newGlyf});
    tables.push_back({{'h', 'e', 'a', 'd'}, newHead});
    tables.push_back({{'h', 'h', 'e', 'a'}, hhea});
    tables.push_back({{'h', 'm', 't', 'x'}, hmtx});
    tables.push_back({{'l', 'o', 'c', 'a'}, newLoca});
    tables.push_back({{'m', 'a', 'x', 'p'}, maxp});
    tables.push_back({{'p', 'o', 's', 't'}, post});

    // searchRange, entrySelector and rangeShift from the largest power of two not above n: 8
    // tables give 128, 3 and 0; 7 tables (no OS/2) give 64, 2 and 48.
    const quint16 n = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++selector;
    }
    QByteArray font;
    append32(font, 0x00010000);
    append16(font, n);
    append16(font, quint16(power * 16));
    append16(font, selector);
    append16(font, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table, each table
    // rounded up to 4 bytes as it is written below.
    qsizetype at = 12 + qsizetype(n) * 16;
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        font.append(tag.data(), 4);
        append32(font, checksum(data));
        append32(font, quint32(at));
        append32(font, quint32(data.size()));
        if (memcmp(tag.data(), "head", 4) == 0)
            headAt = at;
        at += (data.size() + 3) / 4 * 4;
    }
    for (const auto &[tag, data] : tables) {
        font += data;
        while (font.size() % 4)
            font += '\0';
    }
    // checkSumAdjustment makes the whole file's checksum equal the constant the sfnt format fixes,
    // so it is computed last, over every other byte.
    put32(font, headAt + 8, 0xB1B0AFBA - checksum(font));
    return font;
}

} // namespace pages
