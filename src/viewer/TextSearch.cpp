#include "TextSearch.h"

#include "pages/TextMetrics.h"

#include <algorithm>
#include <memory>

namespace viewer
{

namespace
{

// Items whose tops differ by no more than this stand on one row.
constexpr double kSameRow = 2.0;
// Items on one row closer than this touch: their texts join without a blank.
constexpr double kTouching = 0.5;

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Builds folded text one source character at a time; `where` is the caller's own index
// for the character (-1 for a blank the caller puts between texts).
class Folder
{
public:
    void add(QChar c, int where)
    {
        if (c.isSpace()) {
            if (!m_out.text.isEmpty() && m_out.text.back() != QLatin1Char(' '))
                put(QLatin1Char(' '), where);
            return;
        }
        if (c.unicode() < 0x80) {
            put(c.toLower(), where);
            return;
        }
        if (isMark(c))
            return;
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            for (QChar part : parts)
                add(part, where);
            return;
        }
        put(c.isSurrogate() ? c : c.toCaseFolded(), where);
    }

    const FoldedText &result() const { return m_out; }

private:
    void put(QChar c, int where)
    {
        m_out.text.append(c);
        m_out.origin.append(where);
    }

    FoldedText m_out;
};

// One line of one text item, placed on the page.
struct Segment {
    QString text;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double stretch = 1;
    std::shared_ptr<const pages::TextMetrics> metrics;

    QRectF place(int from, int to) const
    {
        // A match ending on a base letter takes the accents drawn over it too.
        while (to < text.size() && isMark(text.at(to)))
            ++to;
        const double x = left + metrics->advance(text.left(from)) * stretch;
        const double w = metrics->advance(text.mid(from, to - from)) * stretch;
        return QRectF(x, top, w, height);
    }
};

void addSegments(const pages::DrawItem &item, std::vector<Segment> &segments)
{
    auto metrics = std::make_shared<const pages::TextMetrics>(item.font);
    const QStringList lines = item.text.split(QLatin1Char('\n'));
    const double lineHeight = metrics->lineHeight();
    const double blockHeight = lineHeight * double(lines.size());
    double top = item.rect.top();
    if (item.alignment & Qt::AlignBottom)
        top = item.rect.bottom() - blockHeight;
    else if (item.alignment & Qt::AlignVCenter)
        top = item.rect.center().y() - blockHeight / 2;

    for (int row = 0; row < lines.size(); ++row) {
        Segment segment;
        segment.text = lines.at(row);
        segment.width = metrics->advance(segment.text) * item.stretchX;
        segment.left = item.rect.left();
        if (item.alignment & Qt::AlignRight)
            segment.left = item.rect.right() - segment.width;
        else if (item.alignment & Qt::AlignHCenter)
            segment.left = item.rect.center().x() - segment.width / 2;
        segment.top = top + lineHeight * row;
        segment.height = lineHeight;
        segment.stretch = item.stretchX;
        segment.metrics = metrics;
        segments.push_back(std::move(segment));
    }
}

// The page's text segments in reading order: rows from the top, each from the left.
std::vector<Segment> readingOrder(const pages::Page &page)
{
    std::vector<Segment> segments;
    for (const pages::DrawItem &item : page.items)
        if (item.kind == pages::DrawItem::Kind::Text && !item.text.isEmpty())
            addSegments(item, segments);
    std::stable_sort(segments.begin(), segments.end(), [](const Segment &a, const Segment &b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    // Items a hair apart in height still read as one row, left to right.
    for (std::size_t start = 0; start < segments.size();) {
        std::size_t end = start + 1;
        while (end < segments.size() && segments[end].top - segments[start].top <= kSameRow)
            ++end;
        std::stable_sort(segments.begin() + std::ptrdiff_t(start),
                         segments.begin() + std::ptrdiff_t(end),
                         [](const Segment &a, const Segment &b) { return a.left < b.left; });
        start = end;
    }
    return segments;
}

} // namespace

FoldedText foldForSearch(const QString &text)
{
    Folder folder;
    for (int i = 0; i < text.size(); ++i)
        folder.add(text.at(i), i);
    return folder.result();
}

bool textMatches(const QString &pageText, const QString &searched)
{
    const QString needle = foldForSearch(searched).text;
    return !needle.isEmpty() && foldForSearch(pageText).text.contains(needle);
}

QRectF TextHit::bounds() const
{
    QRectF united;
    for (const QRectF &rect : rects)
        united = united.isNull() ? rect : united.united(rect);
    return united;
}

QList<TextHit> findOnPage(const pages::Page &page, const QString &searched)
{
    QList<TextHit> hits;
    const QString needle = foldForSearch(searched).text;
    if (needle.isEmpty())
        return hits;

    // The whole page as one folded text; each character knows its segment and place.
    const std::vector<Segment> segments = readingOrder(page);
    Folder folder;
    QList<int> segmentOf;
    const auto add = [&](QChar c, int where, int segment) {
        folder.add(c, where);
        while (segmentOf.size() < folder.result().text.size())
            segmentOf.append(segment);
    };
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const Segment &segment = segments[s];
        if (s > 0) {
            const Segment &before = segments[s - 1];
            const bool sameRow = segment.top - before.top <= kSameRow;
            if (!sameRow || segment.left - (before.left + before.width) > kTouching)
                add(QLatin1Char(' '), -1, -1);
        }
        for (int i = 0; i < segment.text.size(); ++i)
            add(segment.text.at(i), i, int(s));
    }
    const FoldedText &haystack = folder.result();

    for (qsizetype at = haystack.text.indexOf(needle); at >= 0;
         at = haystack.text.indexOf(needle, at + needle.size())) {
        TextHit hit;
        int segment = -1;
        int from = 0;
        int to = 0;
        const auto flush = [&] {
            if (segment >= 0)
                hit.rects.append(segments[std::size_t(segment)].place(from, to));
        };
        for (qsizetype k = at; k < at + needle.size(); ++k) {
            const int where = haystack.origin.at(k);
            if (where < 0)
                continue; // a blank between items
            if (segmentOf.at(k) != segment) {
                flush();
                segment = segmentOf.at(k);
                from = where;
            }
            to = where + 1;
        }
        flush();
        if (!hit.rects.isEmpty())
            hits.append(hit);
    }
    return hits;
}

} // namespace viewer
