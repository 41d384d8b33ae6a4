/*
 * Builds the column grid of a laid-out worksheet and splits a page's texts into rows. addPage runs
 * for each page, collecting the left edges of non-empty texts and the widest page. finish must
 * then run once, sorting and merging the edges, before the column queries, which binary-search and
 * index the merged edges. gridRows stands alone, one page at a time.
 */
#include "XlsxGrid.h"

#include <algorithm>
#include <cmath>

namespace exports
{

namespace
{

constexpr double kSameEdge = 2.0; // points
constexpr double kSameLine = 2.0; // points
constexpr double kPointsPerChar = 5.25;

} // namespace

void XlsxGrid::addPage(const pages::Page &page)
{
    for (const pages::DrawItem &item : page.items) {
        if (item.kind == pages::DrawItem::Kind::Text && !item.text.isEmpty())
            m_edges.push_back(item.rect.left());
    }
    m_pageWidth = std::max(m_pageWidth, page.size.width());
}

void XlsxGrid::finish(double pageWidth)
{
    std::sort(m_edges.begin(), m_edges.end());
    std::vector<double> merged;
    for (double edge : m_edges) {
        // An edge is compared with the last kept edge, not the previous raw one: 10, 11.5 and 13
        // give 10 and 13.
        if (merged.empty() || edge - merged.back() > kSameEdge)
            merged.push_back(edge);
    }
    // A report without texts still gets one column at 0, so the queries always have an edge to
    // index.
    if (merged.empty())
        merged.push_back(0);
    m_edges = std::move(merged);
    m_pageWidth = std::max(m_pageWidth, pageWidth);
}

int XlsxGrid::columnAt(double x) const
{
    // With edges 0, 100 and 200, x = 99 searches 101 and gives column 1; an x left of every edge
    // gives 0.
    const auto it = std::upper_bound(m_edges.begin(), m_edges.end(), x + kSameEdge);
    return std::max(0, int(it - m_edges.begin()) - 1);
}

int XlsxGrid::lastColumnBefore(double right) const
{
    // With the same edges, right = 101 searches 99 and gives column 0, because an edge passed by
    // under 2 points is not covered.
    const auto it = std::lower_bound(m_edges.begin(), m_edges.end(), right - kSameEdge);
    return std::max(0, int(it - m_edges.begin()) - 1);
}

double XlsxGrid::widthInCharacters(int column) const
{
    const double left = m_edges[std::size_t(column)];
    const double right = std::size_t(column + 1) < m_edges.size()
                             ? m_edges[std::size_t(column + 1)]
                             : std::max(m_pageWidth, left + 40);
    // A 105-point column is 20 characters; anything under one character becomes 1.
    return std::max(1.0, (right - left) / kPointsPerChar);
}

std::vector<GridRow> gridRows(const pages::Page &page)
{
    std::vector<const pages::DrawItem *> texts;
    for (const pages::DrawItem &item : page.items) {
        if (item.kind == pages::DrawItem::Kind::Text && !item.text.trimmed().isEmpty())
            texts.push_back(&item);
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const pages::DrawItem *a, const pages::DrawItem *b) {
                         return a->rect.top() < b->rect.top();
                     });
    std::vector<GridRow> rows;
    for (const pages::DrawItem *item : texts) {
        // The gap is measured from the row's first top, so a single row never spans more than 2
        // points of tops.
        if (rows.empty() || item->rect.top() - rows.back().top > kSameLine)
            rows.push_back({item->rect.top(), 0, {}});
        rows.back().height = std::max(rows.back().height, item->rect.height());
        rows.back().items.push_back(item);
    }
    for (GridRow &row : rows)
        std::sort(row.items.begin(), row.items.end(),
                  [](const pages::DrawItem *a, const pages::DrawItem *b) {
                      return a->rect.left() < b->rect.left();
                  });
    return rows;
}

} // namespace exports
