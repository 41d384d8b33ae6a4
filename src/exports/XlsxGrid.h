#pragma once

#include "pages/Page.h"

#include <QList>

#include <vector>

namespace exports
{

// The columns of a laid-out report: the left edges of its texts, in points, near ones
// taken as one.
class XlsxGrid
{
public:
    void addPage(const pages::Page &page);
    void finish(double pageWidth);

    int columnCount() const { return int(m_edges.size()); }
    // The column a text starting at `x` falls in.
    int columnAt(double x) const;
    // The last column a text from `x` to `right` covers.
    int lastColumnBefore(double right) const;
    // Excel's width unit is about the width of a digit, 7 pixels at 96 dpi.
    double widthInCharacters(int column) const;

private:
    std::vector<double> m_edges;
    double m_pageWidth = 0;
};

// A laid-out page's texts by line: the tops near one another form one row.
struct GridRow {
    double top = 0;
    double height = 0;
    std::vector<const pages::DrawItem *> items; // left to right
};
std::vector<GridRow> gridRows(const pages::Page &page);

} // namespace exports
