#include "TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "PageExport.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace pages
{

namespace
{

// How far inside its box a text must reach by its characters' own advances to be taken as
// fitting without being shaped, in points.
constexpr double kRoughMargin = 0.5;

} // namespace

const QPaintDevice *pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        setImageToPointUnits(image);
        return image;
    }();
    return &device;
}

QFont layoutFont(const QFont &font)
{
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(int(font.pixelSize() * kTextLayoutScale));
    else
        scaled.setPointSizeF(font.pointSizeF() * kTextLayoutScale);
    return scaled;
}

QRawFont pointSizedRawFont(const QFont &font)
{
    thread_local QHash<QString, QRawFont> fonts;
    const QString key = font.key();
    auto found = fonts.constFind(key);
    if (found != fonts.constEnd())
        return *found;
    QRawFont raw;
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0) {
        raw = QRawFont::fromFont(font);
        if (raw.isValid())
            raw.setPixelSize(font.pointSizeF());
    }
    return *fonts.insert(key, raw);
}

TextMetrics::TextMetrics(const QFont &font)
{
    const QFont scaled = layoutFont(font);
    constexpr std::size_t kKept = 16;
    thread_local std::vector<std::shared_ptr<Face>> recent;
    for (const std::shared_ptr<Face> &face : recent) {
        if (face->font == scaled) {
            m_face = face;
            return;
        }
    }
    m_face = std::make_shared<Face>(
        Face{scaled, QFontMetricsF(scaled, pointDevice()), {}, -1, -1, {}, -1});
    m_face->latin.fill(-1);
    if (recent.size() >= kKept)
        recent.erase(recent.begin());
    recent.push_back(m_face);
}

double TextMetrics::roughAdvance(const QString &text) const
{
    double sum = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Tabs and other controls are placed by where they stand, not by an advance of their own.
        if (code >= m_face->latin.size() || code < 0x20)
            return -1;
        float &advance = m_face->latin[code];
        if (advance < 0)
            advance = float(m_face->metrics.horizontalAdvance(c) / kTextLayoutScale);
        sum += advance;
    }
    return sum;
}

bool TextMetrics::fits(const QString &text, double width) const
{
    const double rough = roughAdvance(text);
    if (rough >= 0) {
        if (rough <= width - kRoughMargin && shapingOnlyNarrows())
            return true;
        if (text.contains(u' ') && spacesStandApart())
            return advanceByWords(text) <= width;
    }
    return advance(text) <= width;
}

bool TextMetrics::shapingOnlyNarrows() const
{
    if (m_face->onlyNarrows < 0) {
        // Kerning brings pairs together; a ligature may come out wider than its letters (DejaVu
        // Sans Oblique's "fi"), and then a line's characters' own advances no longer bound it.
        static const QStringList kLigatures{u"ff"_s, u"fi"_s, u"fl"_s, u"ffi"_s, u"ffl"_s,
                                            u"ft"_s, u"fb"_s, u"fh"_s, u"fj"_s,  u"fk"_s,
                                            u"st"_s, u"ct"_s, u"Th"_s, u"..."_s};
        m_face->onlyNarrows = 1;
        for (const QString &sequence : kLigatures) {
            if (advance(sequence) > roughAdvance(sequence) + 0.01)
                m_face->onlyNarrows = 0;
        }
    }
    return m_face->onlyNarrows == 1;
}

bool TextMetrics::spacesStandApart() const
{
    if (m_face->spacesApart < 0) {
        // Every printable Latin-1 character between spaces, shaped as one line: where that
        // comes to the characters' own advances, no space kerns or joins with its neighbours.
        QString line(1, u' ');
        for (char16_t c = 0x21; c <= 0xff; ++c) {
            if ((c >= 0x7f && c < 0xa1) || c == 0xad) // controls, no-break and soft hyphen
                continue;
            line += QChar(c);
            line += u' ';
        }
        m_face->spacesApart = std::abs(advance(line) - roughAdvance(line)) < 0.01 ? 1 : 0;
    }
    return m_face->spacesApart == 1;
}

double TextMetrics::advanceByWords(const QString &text) const
{
    constexpr qsizetype kKeptWords = 8192;
    constexpr qsizetype kLongWord = 64;
    double sum = 0;
    qsizetype spaces = 0;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = text.indexOf(u' ', from);
        if (end < 0)
            end = text.size();
        else
            ++spaces;
        if (end - from > kLongWord) {
            sum += advance(text.sliced(from, end - from)); // rare, and not worth keeping
        } else if (end > from) {
            const QString word = text.sliced(from, end - from);
            auto found = m_face->words.constFind(word);
            if (found == m_face->words.constEnd()) {
                if (m_face->words.size() >= kKeptWords)
                    m_face->words.clear();
                found = m_face->words.insert(word, advance(word));
            }
            sum += *found;
        }
        from = end + 1;
    }
    return sum + double(spaces) * m_face->latin[u' '];
}

QString TextMetrics::visiblePart(const QString &text, double width, Qt::Alignment alignment) const
{
    // Most texts fit with room to spare: their characters' advances tell so without shaping.
    const double rough = roughAdvance(text);
    if (rough >= 0 && rough <= width - kRoughMargin && shapingOnlyNarrows())
        return text;
    if (!text.contains(u'\n'))
        return visibleLine(text, width, alignment);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = visibleLine(line, width, alignment);
    return lines.join(u'\n');
}

QString TextMetrics::visibleLine(const QString &line, double width, Qt::Alignment alignment) const
{
    constexpr double kTolerance = 0.01;
    const double full = advance(line);
    if (full <= width + kTolerance)
        return line;
    // Where the box begins and ends along the whole line, as the painter would place it.
    double from = 0;
    if (alignment & Qt::AlignRight)
        from = full - width;
    else if (alignment & Qt::AlignHCenter)
        from = (full - width) / 2;
    const double to = from + width;
    // Characters (graphemes: a letter with its accents) wholly inside the box are kept. The
    // first is found by halving, so that a very long line costs a few measurements of it, and
    // the rest are measured from there: never more than what the box shows.
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype b = graphemes.toNextBoundary(); b > 0; b = graphemes.toNextBoundary())
        bounds.append(b);
    qsizetype low = 0, high = bounds.size() - 1;
    while (from > kTolerance && low < high) {
        const qsizetype middle = (low + high) / 2;
        if (advance(line.left(bounds[middle])) >= from - kTolerance)
            high = middle;
        else
            low = middle + 1;
    }
    const qsizetype begin = bounds[low];
    const double offset = begin > 0 ? advance(line.left(begin)) : 0;
    qsizetype end = begin;
    for (qsizetype i = low + 1; i < bounds.size(); ++i) {
        if (offset + advance(line.mid(begin, bounds[i] - begin)) > to + kTolerance)
            break;
        end = bounds[i];
    }
    return line.mid(begin, end - begin);
}

double TextMetrics::advance(const QString &text) const
{
    return m_face->metrics.horizontalAdvance(text) / kTextLayoutScale;
}

double TextMetrics::lineHeight() const
{
    if (m_face->lineHeight < 0)
        m_face->lineHeight = m_face->metrics.height() / kTextLayoutScale;
    return m_face->lineHeight;
}

double underlineOffset(double underlinePosition, double descent)
{
    double offset = std::ceil(underlinePosition) + 0.5;
    if (underlinePosition <= descent)
        offset = std::min(offset, descent - 0.5);
    return offset;
}

} // namespace pages
