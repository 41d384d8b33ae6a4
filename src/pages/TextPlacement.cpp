#include "TextPlacement.h"

#include "TextMetrics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace pages
{

namespace
{

// A fixed-pitch font's glyphs, resolved once per face and size.
struct MonoFace {
    bool usable = false;
    QRawFont raw;
};

const MonoFace &monoFace(const QFont &font)
{
    // Runs mostly repeat the font before them; comparing fonts is much cheaper than keys.
    thread_local QFont lastFont;
    thread_local const MonoFace *last = nullptr;
    if (last && font == lastFont)
        return *last;
    thread_local QHash<QString, MonoFace> faces;
    const QString key = font.key();
    auto found = faces.constFind(key);
    if (found != faces.constEnd()) {
        last = &*found;
        lastFont = font;
        return *last;
    }
    MonoFace face;
    face.raw = pointSizedRawFont(font);
    face.usable = face.raw.isValid() && QFontInfo(font).fixedPitch();
    last = &*faces.insert(key, face);
    lastFont = font;
    return *last;
}

// The font text is laid out with, bound to the 72 dpi device so that each layout shares its
// loaded engines, and its leading. Reports use a few fonts over and over: the last few are
// kept, since looking a font up costs more than laying out a short text.
struct ComposedFace;

struct LayoutFace {
    QFont request;
    bool underline = false;
    QFont font;
    double leading = 0;
    quint64 serial = 0;                                   // tells faces apart in the layout cache
    mutable std::shared_ptr<const ComposedFace> composed; // found the first time it is asked
};

const LayoutFace &layoutFace(const QFont &request, bool underline)
{
    constexpr std::size_t kKept = 8;
    thread_local std::vector<LayoutFace> kept = [] {
        std::vector<LayoutFace> faces;
        faces.reserve(kKept); // references handed out stay valid
        return faces;
    }();
    thread_local std::size_t next = 0;
    // The last two faces found are tried first: a page mostly alternates between two fonts,
    // and telling two fonts apart costs more than finding the same one.
    thread_local const LayoutFace *recent[2] = {nullptr, nullptr};
    for (const LayoutFace *face : recent)
        if (face && face->underline == underline && face->request == request)
            return *face;
    for (const LayoutFace &face : kept) {
        if (face.underline == underline && face.request == request) {
            recent[1] = recent[0];
            recent[0] = &face;
            return face;
        }
    }
    thread_local quint64 serial = 0;
    LayoutFace face;
    face.request = request;
    face.underline = underline;
    face.serial = ++serial;
    QFont font = layoutFont(request);
    font.setUnderline(underline);
    face.font = QFont(font, pointDevice());
    face.leading = QFontMetricsF(face.font).leading();
    if (kept.size() < kKept) {
        kept.push_back(face);
        return kept.back();
    }
    next = (next + 1) % kKept;
    kept[next] = face;
    return kept[next];
}

// Reports repeat many texts in the same box (dates, names, headings); each is laid out once.
struct LayoutKey {
    QString text;
    quint64 face = 0;
    int flags = 0;
    qint64 width = 0; // of the box, in thousandths of layout units
    qint64 height = 0;
    qint64 stretch = 0; // in thousandths

    bool operator==(const LayoutKey &other) const = default;
};

size_t qHash(const LayoutKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.face, key.flags, key.width, key.height, key.stretch);
}

double stretchOf(const DrawItem &item)
{
    return item.stretchX > 0 ? item.stretchX : 1.0;
}

// Which characters each glyph of a line draws. Most lines map one glyph to one character
// of the font's own character map; anything else (ligatures, marks, surrogate pairs,
// fallback faces) is mapped cluster by cluster, as Qt shaped it.
void mapCharacters(const QTextLayout &layout, const QTextLine &line,
                   std::vector<PlacedRun>::iterator first, std::vector<PlacedRun>::iterator last)
{
    const QString &text = layout.text();
    const int start = line.textStart();
    const int end = start + line.textLength();
    int offset = start;
    bool simple = true;
    QVarLengthArray<quint32, 64> mapped;
    for (auto run = first; simple && run != last; ++run) {
        const int n = int(run->glyphs.size());
        if (offset + n > end) {
            simple = false;
            break;
        }
        mapped.resize(n);
        int count = n;
        simple =
            run->font.glyphIndexesForChars(text.constData() + offset, n, mapped.data(), &count) &&
            count == n && std::equal(mapped.begin(), mapped.end(), run->glyphs.begin());
        offset += n;
    }
    if (simple && offset == end) {
        offset = start;
        for (auto run = first; run != last; ++run) {
            run->characters.resize(std::size_t(run->glyphs.size()));
            for (auto &range : run->characters) {
                range = {offset, offset + 1};
                ++offset;
            }
        }
        return;
    }

    // A glyph is known by its id and place; a ligature is found in each of its clusters.
    using Key = std::pair<quint32, std::pair<qint64, qint64>>;
    const auto keyOf = [](quint32 glyph, const QPointF &at) {
        return Key{glyph, {std::llround(at.x() * 64), std::llround(at.y() * 64)}};
    };
    QHash<Key, std::pair<int, int>> ranges;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(start);
    int from = start;
    while (from < end) {
        int to = int(graphemes.toNextBoundary());
        if (to <= from || to > end)
            to = end;
        for (const QGlyphRun &cluster : layout.glyphRuns(from, to - from)) {
            const QList<quint32> glyphs = cluster.glyphIndexes();
            const QList<QPointF> positions = cluster.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                auto &range = ranges[keyOf(glyphs[i], positions[i])];
                range = range.first == range.second
                            ? std::pair{from, to}
                            : std::pair{std::min(range.first, from), std::max(range.second, to)};
            }
        }
        from = to;
    }
    for (auto run = first; run != last; ++run) {
        run->characters.assign(std::size_t(run->glyphs.size()), {0, 0});
        for (qsizetype i = 0; i < run->glyphs.size(); ++i) {
            const auto found = ranges.constFind(keyOf(run->glyphs[i], run->positions[i]));
            if (found != ranges.constEnd())
                run->characters[std::size_t(i)] = *found;
        }
    }
}

// Numbers, dates and amounts, most of what a report's pages hold, are made of a few
// characters that a face places by pairs at most (kerning) and never joins (ligatures).
// For such a face a text of only those characters is placed by adding up the advance of
// each character beside the next, without shaping it. What the face does is not assumed:
// a line holding every pair of the characters is laid out once, each character alone too,
// and a face that places any pair differently in two places is not composed at all.
struct ComposedFace {
    static constexpr char16_t kCharacters[] = u"0123456789.,-+/:%$()R* ";
    static constexpr int kCount = int(std::size(kCharacters)) - 1;
    bool usable = false;
    QRawFont raw;
    signed char index[128]; // in kCharacters; -1 for other characters
    quint32 glyph[kCount] = {};
    double advance[kCount][kCount] = {}; // of the first character when the second follows
    double lastAdvance[kCount] = {};     // of a character that ends the line
    double overhang[kCount] = {};        // of its ink past that advance, which Qt's natural
                                         // width of a line counts
    double start = 0;                    // where the first glyph stands
    double baseline = 0;                 // from the top of the line
    double lineHeight = 0;
    double ascent = 0;

    ComposedFace() { std::fill(std::begin(index), std::end(index), -1); }
};

// The one line of `text` as placeLaidOutText() lays it out.
struct OneLine {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QRawFont raw;
    double width = -1; // natural; -1 when the text did not make one run of one line
    double advance = 0;
    double height = 0;
    double ascent = 0;
};

OneLine oneLine(const QString &text, const QFont &font)
{
    OneLine out;
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(pointDevice()));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || layout.lineCount() != 1)
        return out;
    out.glyphs = runs[0].glyphIndexes();
    out.positions = runs[0].positions();
    out.raw = runs[0].rawFont();
    out.width = line.naturalTextWidth();
    out.advance = line.horizontalAdvance();
    out.height = line.height();
    out.ascent = line.ascent();
    return out;
}

ComposedFace composedFace(const QFont &font)
{
    ComposedFace face;
    const QStringView characters(ComposedFace::kCharacters);
    for (int i = 0; i < ComposedFace::kCount; ++i)
        face.index[characters[i].unicode()] = static_cast<signed char>(i);
    QString pairs;
    for (QChar a : characters)
        for (QChar b : characters)
            pairs += QString(a) + b;
    pairs += u'0'; // a line that ends in a space would not count its advance
    const OneLine line = oneLine(pairs, font);
    if (line.width < 0 || line.glyphs.size() != pairs.size())
        return face;
    face.raw = line.raw;
    face.start = line.positions[0].x();
    face.baseline = line.positions[0].y();
    bool seen[ComposedFace::kCount][ComposedFace::kCount] = {};
    bool glyphSeen[ComposedFace::kCount] = {};
    for (qsizetype i = 0; i < line.glyphs.size(); ++i) {
        const int a = face.index[pairs[i].unicode()];
        if (line.positions[i].y() != face.baseline || (line.glyphs[i] == 0 && pairs[i] != u' '))
            return face;
        if (glyphSeen[a] && face.glyph[a] != line.glyphs[i])
            return face;
        glyphSeen[a] = true;
        face.glyph[a] = line.glyphs[i];
        if (i + 1 == line.glyphs.size())
            break;
        const int b = face.index[pairs[i + 1].unicode()];
        const double advance = line.positions[i + 1].x() - line.positions[i].x();
        if (seen[a][b] && face.advance[a][b] != advance)
            return face; // the pair is placed differently elsewhere: more than pairs at work
        seen[a][b] = true;
        face.advance[a][b] = advance;
    }
    for (int c = 0; c < ComposedFace::kCount; ++c) {
        if (characters[c] == u' ')
            continue; // no text composed ends in a space
        const OneLine alone = oneLine(QString(characters[c]), font);
        if (alone.width < 0 || alone.glyphs.size() != 1 || alone.glyphs[0] != face.glyph[c] ||
            alone.positions[0] != QPointF(face.start, face.baseline))
            return face;
        face.lastAdvance[c] = alone.advance;
        face.overhang[c] = alone.width - alone.advance;
    }
    face.lineHeight = line.height;
    face.ascent = line.ascent;
    face.usable = true;
    return face;
}

// The composed face of a layout face, found once per face.
const ComposedFace &composedFaceOf(const LayoutFace &layout)
{
    if (!layout.composed)
        layout.composed = std::make_shared<const ComposedFace>(composedFace(layout.font));
    return *layout.composed;
}

// Places a one-line text of the composed characters as placeLaidOutText() below would,
// or returns false for any other text.
bool placeComposed(const DrawItem &item, const QString &text, const QRectF &box, int flags,
                   PlacedText &out)
{
    if (item.alignment & (Qt::AlignJustify | Qt::TextJustificationForced) || text.front() == u' ' ||
        text.back() == u' ')
        return false;
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    const ComposedFace &face = composedFaceOf(layoutFace(item.font, item.underline));
    if (!face.usable)
        return false;
    // The run the last text was placed in is filled again: its storage is kept.
    out.runs.resize(1);
    PlacedRun &run = out.runs.front();
    run.glyphs.resize(text.size());
    run.positions.resize(text.size());
    run.characters.resize(std::size_t(text.size()));
    double x = face.start;
    int next = face.index[text[0].unicode()];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = next;
        if (c < 0)
            return false;
        next = i + 1 < text.size() ? face.index[text[i + 1].unicode()] : -1;
        run.glyphs[i] = face.glyph[c];
        run.positions[i] = QPointF(x, face.baseline);
        run.characters[std::size_t(i)] = {int(i), int(i) + 1};
        x += i + 1 < text.size() ? (next < 0 ? 0 : face.advance[c][next]) : face.lastAdvance[c];
    }
    run.font = face.raw;
    const double advance = x - face.start;
    const double width = advance + face.overhang[face.index[text.back().unicode()]];
    const double height = face.lineHeight;
    const bool dontClip = flags & Qt::TextDontClip;

    // As placeLaidOutText() aligns its lines, for one line.
    double top = 0;
    double left = 0;
    if (flags & Qt::AlignBottom) {
        top = box.height() - height;
    } else if (flags & Qt::AlignVCenter) {
        const double scale = 1.0 / kTextLayoutScale;
        top = -qRound(-(box.height() - height) / 2 * scale) / scale;
    }
    if (flags & Qt::AlignRight) {
        left = box.width() - width;
    } else if (flags & Qt::AlignHCenter) {
        const double scale = stretchOf(item) / kTextLayoutScale;
        left = qRound((box.width() - width) / 2 * scale) / scale;
    }
    out.clip = !dontClip && !box.contains(QRectF(left, top, width, height));
    double lineX = 0;
    if (flags & Qt::AlignRight)
        lineX = box.width() - advance;
    else if (flags & Qt::AlignHCenter)
        lineX = (box.width() - advance) / 2;
    for (QPointF &position : run.positions)
        position += QPointF(lineX, top);
    if (item.underline) {
        const double thickness = face.raw.lineThickness();
        const double middle =
            top + face.ascent + underlineOffset(face.raw.underlinePosition(), face.raw.descent());
        const double from = std::floor(lineX);
        const double to = std::floor(lineX + advance);
        out.underlines.emplace_back(from, middle - thickness / 2, to - from, thickness);
    }
    return true;
}

} // namespace

bool placeMonospacedRun(const DrawItem &item, PlacedText &out)
{
    if (item.alignment &
        (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced | Qt::AlignJustify))
        return false;
    const MonoFace &face = monoFace(item.font);
    if (!face.usable)
        return false;
    const QList<quint32> glyphs = face.raw.glyphIndexesForString(item.text);
    if (glyphs.size() != item.text.size())
        return false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QChar c = item.text.at(i);
        if ((glyphs[i] == 0 && c != u' ') || c.isSurrogate() ||
            c.category() == QChar::Other_Control)
            return false;
    }
    const QList<QPointF> advances =
        face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    double x = 0;
    for (const QPointF &advance : advances)
        x += advance.x();
    const double width = item.rect.width() / stretchOf(item);
    if (x > width + 0.01)
        return false; // drawText() clips it to its box

    double left = 0;
    if (item.alignment & Qt::AlignRight)
        left = width - x;
    else if (item.alignment & Qt::AlignHCenter)
        left = (width - x) / 2;
    const double ascent = face.raw.ascent();
    const double height = ascent + face.raw.descent();
    double baseline = ascent;
    if (item.alignment & Qt::AlignBottom)
        baseline = item.rect.height() - face.raw.descent();
    else if (item.alignment & Qt::AlignVCenter)
        baseline = (item.rect.height() - height) / 2 + ascent;

    PlacedRun run;
    run.font = face.raw;
    run.glyphs = glyphs;
    run.positions.reserve(glyphs.size());
    run.characters.reserve(std::size_t(glyphs.size()));
    double at = left;
    for (qsizetype i = 0; i < advances.size(); ++i) {
        run.positions.append(QPointF(at, baseline));
        run.characters.emplace_back(int(i), int(i) + 1);
        at += advances[i].x();
    }
    out.text = item.text;
    out.unit = 1;
    out.runs.clear();
    out.runs.push_back(std::move(run));
    out.underlines.clear();
    out.clip = false;
    if (item.underline) {
        const double thickness = std::max(face.raw.lineThickness(), 0.1);
        const double middle =
            baseline + underlineOffset(face.raw.underlinePosition(), face.raw.descent());
        out.underlines.emplace_back(left, middle - thickness / 2, x, thickness);
    }
    return true;
}

bool composesText(const DrawItem &item)
{
    PlacedText placed;
    const double stretch = stretchOf(item);
    const QRectF box(0, 0, item.rect.width() * kTextLayoutScale / stretch,
                     item.rect.height() * kTextLayoutScale);
    return !item.text.isEmpty() &&
           placeComposed(item, item.text, box, drawingAlignment(item), placed);
}

QFont drawingFont(const DrawItem &item, double stretch, const QPaintDevice *device)
{
    QFont font = device == pointDevice() ? layoutFace(item.font, item.underline).font
                                         : layoutFont(item.font);
    font.setUnderline(item.underline);
    if (item.alignment & Qt::AlignJustify) {
        // Qt justifies only lines it wraps itself; a justified line is stretched to its box
        // by widening the spaces between its words.
        const qsizetype spaces = item.text.count(u' ');
        const double width = item.rect.width() * kTextLayoutScale / stretch;
        if (spaces > 0 && !item.text.contains(u'\n')) {
            const double natural = QFontMetricsF(font, device).horizontalAdvance(item.text);
            if (natural < width)
                font.setWordSpacing((width - natural) / double(spaces));
        }
    }
    return font;
}

int drawingAlignment(const DrawItem &item)
{
    if (item.alignment & Qt::AlignJustify)
        return (item.alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    return item.alignment;
}

// Follows QPainter::drawText(rect, flags, text) for the flags reports use: the text's
// lines stacked from the top of the box with the font's leading between them, the block
// aligned in the box (centred on whole device pixels), each line aligned on its own, and
// the whole clipped to the box when it does not fit.
bool placeLaidOutText(const DrawItem &item, PlacedText &out, bool mayCompose)
{
    constexpr int kFollowed =
        Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextDontClip | Qt::TextSingleLine;
    if ((item.alignment & ~kFollowed) || QGuiApplication::layoutDirection() == Qt::RightToLeft)
        return false;
    const double stretch = stretchOf(item);
    const int flags = drawingAlignment(item);
    const bool singleLine = flags & Qt::TextSingleLine;
    const bool dontClip = flags & Qt::TextDontClip;

    QString text = item.text;
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\t' || (singleLine && c == u'\n'))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == QChar(0x9c))
            return false; // length variants
    }
    out.text = text;
    out.unit = 1.0 / kTextLayoutScale;
    out.underlines.clear();
    out.clip = false;
    const QRectF box(0, 0, item.rect.width() * kTextLayoutScale / stretch,
                     item.rect.height() * kTextLayoutScale);
    if (!text.isEmpty() && mayCompose && placeComposed(item, text, box, flags, out))
        return true;
    out.runs.clear();
    if (text.isEmpty())
        return true;
    constexpr qsizetype kCached = 4096;
    thread_local QHash<LayoutKey, PlacedText> cache;
    const LayoutKey key{text,
                        layoutFace(item.font, item.underline).serial,
                        item.alignment,
                        std::llround(box.width() * 1000),
                        std::llround(box.height() * 1000),
                        std::llround(stretch * 1000)};
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) {
        out = *cached;
        return true;
    }
    if (cache.size() >= kCached)
        cache.clear();

    const QFont font = drawingFont(item, stretch, pointDevice());
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(pointDevice()));
    layout.setCacheEnabled(true);
    const double leading = layoutFace(item.font, item.underline).leading;
    double height = -leading;
    double width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(0x01000000);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        if (!dontClip && height >= box.height())
            break;
    }
    layout.endLayout();

    // The painter rounds centred offsets to whole device pixels: points on a PDF page.
    double top = 0;
    double left = 0;
    if (flags & Qt::AlignBottom) {
        top = box.height() - height;
    } else if (flags & Qt::AlignVCenter) {
        const double scale = 1.0 / kTextLayoutScale;
        top = -qRound(-(box.height() - height) / 2 * scale) / scale;
    }
    if (flags & Qt::AlignRight) {
        left = box.width() - width;
    } else if (flags & Qt::AlignHCenter) {
        const double scale = stretch / kTextLayoutScale;
        left = qRound((box.width() - width) / 2 * scale) / scale;
    }
    out.clip = !dontClip && !box.contains(QRectF(left, top, width, height));

    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double advance = line.horizontalAdvance();
        double x = 0;
        if (flags & Qt::AlignRight)
            x = box.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - advance) / 2;
        const QPointF origin(x, top);
        const std::size_t firstRun = out.runs.size();
        for (const QGlyphRun &glyphRun : line.glyphRuns()) {
            PlacedRun run;
            run.font = glyphRun.rawFont();
            run.glyphs = glyphRun.glyphIndexes();
            run.positions = glyphRun.positions();
            if (!run.glyphs.isEmpty())
                out.runs.push_back(std::move(run));
        }
        if (out.runs.size() == firstRun)
            continue;
        const auto lineRuns = out.runs.begin() + qsizetype(firstRun);
        mapCharacters(layout, line, lineRuns, out.runs.end());
        for (auto run = lineRuns; run != out.runs.end(); ++run)
            for (QPointF &position : run->positions)
                position += origin;
        if (item.underline) {
            const QRawFont &face = out.runs[firstRun].font;
            const double thickness = face.lineThickness();
            const double middle = top + line.y() + line.ascent() +
                                  underlineOffset(face.underlinePosition(), face.descent());
            const double from = std::floor(x);
            const double to = std::floor(x + advance);
            out.underlines.emplace_back(from, middle - thickness / 2, to - from, thickness);
        }
    }
    cache.insert(key, out);
    return true;
}

} // namespace pages
