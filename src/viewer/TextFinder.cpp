/*
 * Steps through a text's occurrences: first through the placed hits on the current page, then page
 * by page in the given direction, wrapping at the ends. The Pages callbacks supply the page count,
 * each page's text and its placed hit count. m_text and m_hit carry the position between calls;
 * reset clears only the hit.
 */
#include "TextFinder.h"

#include "TextSearch.h"

#include <algorithm>

namespace viewer
{

std::optional<TextFinder::Hit> TextFinder::next(const QString &text, int fromPage)
{
    return step(text, fromPage, +1);
}

std::optional<TextFinder::Hit> TextFinder::previous(const QString &text, int fromPage)
{
    return step(text, fromPage, -1);
}

std::optional<TextFinder::Hit> TextFinder::step(const QString &text, int fromPage, int direction)
{
    const int count = m_pages.count();
    if (text.isEmpty() || count <= 0) {
        m_hit = {};
        return std::nullopt;
    }
    std::optional<Hit> found;
    // A new text, or a stored page out of range (-1 after reset, or beyond a shrunken count),
    // starts a fresh search at the clamped fromPage.
    if (text != m_text || m_hit.page < 0 || m_hit.page >= count) {
        m_text = text;
        found = searchPages(std::clamp(fromPage, 0, count - 1), direction, count);
    } else {
        const int hits = m_pages.hitCount(m_hit.page);
        const int index = m_hit.index + direction;
        // An index of -1 means the page had no placed hits, so the search moves on.
        if (m_hit.index >= 0 && index >= 0 && index < hits)
            found = Hit{m_hit.page, index};
        else // on through the other pages and round to this one again
            found = searchPages(m_hit.page + direction, direction, count);
    }
    m_hit = found.value_or(Hit{});
    return found;
}

std::optional<TextFinder::Hit> TextFinder::searchPages(int firstPage, int direction, int pagesToTry)
{
    const int count = m_pages.count();
    for (int tried = 0; tried < pagesToTry; ++tried) {
        // The double modulo wraps negatives, e.g. firstPage -1 with count 4 gives page 3.
        const int page = ((firstPage + direction * tried) % count + count) % count;
        if (!textMatches(m_pages.text(page), m_text))
            continue;
        const int hits = m_pages.hitCount(page);
        if (hits == 0)
            return Hit{page, -1};
        return Hit{page, direction > 0 ? 0 : hits - 1};
    }
    return std::nullopt;
}

} // namespace viewer
