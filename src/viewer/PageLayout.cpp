/*
 * Stacks pages down one column. append computes each page's pixel top from the previous page's
 * bottom plus kGap, so pages must be appended in order. setScale lays all pages out again by
 * re-appending the kept point sizes. Widths are worked out when asked, with narrower pages centred
 * on the widest.
 */
#include "PageLayout.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{
// A page with no usable size still takes room, so the column never collapses.
constexpr double kFallbackWidth = 595.0;
constexpr double kFallbackHeight = 842.0;

QSizeF usable(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0 ? size : QSizeF(kFallbackWidth, kFallbackHeight);
}
} // namespace

void PageLayout::clear()
{
    m_sizes.clear();
    m_tops.clear();
    m_heights.clear();
    m_largest = QSizeF();
    m_widest = 0;
}

QSize PageLayout::pixelSize(const QSizeF &pointSize) const
{
    return QSize(std::max(1, int(std::lround(pointSize.width() * m_scale))),
                 std::max(1, int(std::lround(pointSize.height() * m_scale))));
}

void PageLayout::append(const QSizeF &pointSize)
{
    const QSizeF size = usable(pointSize);
    const QSize pixels = pixelSize(size);
    // For example, at scale 1, two pages 800 pixels tall get tops 12 and 824.
    const int top = m_tops.empty() ? kGap : m_tops.back() + m_heights.back() + kGap;
    m_sizes.push_back(size);
    m_tops.push_back(top);
    m_heights.push_back(pixels.height());
    // m_largest stays in points for fitting, and m_widest in pixels for the column width.
    m_largest = m_largest.expandedTo(size);
    m_widest = std::max(m_widest, pixels.width());
}

void PageLayout::setScale(double pixelsPerPoint)
{
    // Rejects zero, negative and NaN scales.
    if (!(pixelsPerPoint > 0) || pixelsPerPoint == m_scale)
        return;
    m_scale = pixelsPerPoint;
    // Moved out first, since clear() empties m_sizes.
    const std::vector<QSizeF> sizes = std::move(m_sizes);
    clear();
    m_sizes.reserve(sizes.size());
    for (const QSizeF &size : sizes)
        append(size);
}

QRect PageLayout::pageRect(int index) const
{
    const QSize pixels = pixelSize(m_sizes.at(size_t(index)));
    // Narrower pages are centred in the column.
    const int left = kGap + (m_widest - pixels.width()) / 2;
    return QRect(QPoint(left, m_tops.at(size_t(index))), pixels);
}

int PageLayout::contentWidth() const
{
    return m_widest + 2 * kGap;
}

int PageLayout::contentHeight() const
{
    return m_tops.empty() ? 0 : m_tops.back() + m_heights.back() + kGap;
}

int PageLayout::pageAt(int y) const
{
    if (m_tops.empty())
        return -1;
    // The last page whose top lies above y, unless y is below its bottom (then the next).
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    // Take tops 12 and 824 with heights 800. y 820 finds page 0, lies below its bottom at 812 and
    // gives page 1. y 5 is above the first top and gives 0.
    int index = int(after - m_tops.begin()) - 1;
    if (index < 0)
        return 0;
    // Below the last page's bottom, the last page is kept.
    if (y >= m_tops.at(size_t(index)) + m_heights.at(size_t(index)) && index + 1 < count())
        ++index;
    return index;
}

} // namespace viewer
