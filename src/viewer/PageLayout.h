#pragma once

#include <QRect>
#include <QSizeF>

#include <vector>

namespace viewer
{

// Where each page sits in the viewer's continuous column, in device-independent pixels.
// Pages are stacked top to bottom with a gap around each; only offsets are kept, so a
// page is found by binary search and thousands of pages cost nothing to scroll.
class PageLayout final
{
public:
    static constexpr int kGap = 12;

    void clear();
    void append(const QSizeF &pointSize);
    // Pixels per point; changing it lays every page out again.
    void setScale(double pixelsPerPoint);
    double scale() const { return m_scale; }

    int count() const { return int(m_sizes.size()); }
    QSizeF pointSize(int index) const { return m_sizes.at(size_t(index)); }
    QSizeF largestPointSize() const { return m_largest; }

    // A page's rectangle with the column's left edge at x = 0.
    QRect pageRect(int index) const;
    int contentWidth() const;
    int contentHeight() const;
    // The page at a height of the column; a gap counts as the page below it.
    int pageAt(int y) const;

private:
    QSize pixelSize(const QSizeF &pointSize) const;

    std::vector<QSizeF> m_sizes;
    std::vector<int> m_tops;    // top edge of each page
    std::vector<int> m_heights; // pixel height of each page
    QSizeF m_largest;
    int m_widest = 0;
    double m_scale = 1.0;
};

} // namespace viewer
