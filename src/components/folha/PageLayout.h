#pragma once

#include "EscpInterpreter.h"
#include "pages/Page.h"

#include <QFont>
#include <QSizeF>

#include <vector>

namespace folha
{

// Places a text report's lines on paper. The form (the widest line by the lines of the
// longest form) is scaled to fill the paper in whichever orientation gives the larger
// type, and the monospaced font is sized so that one character of the file's main pitch
// takes one column of that form; other pitches keep their width relative to it.
class PageLayout final
{
public:
    PageLayout() : PageLayout(0, 0, 0) {}
    // widestLine and cellWidth in horizontal units, formLength in vertical units.
    PageLayout(int widestLine, int cellWidth, int formLength);

    bool operator==(const PageLayout &other) const = default;

    QSizeF pageSize() const
    {
        return m_landscape ? QSizeF(m_paper.height(), m_paper.width()) : m_paper;
    }
    bool isLandscape() const { return m_landscape; }
    int columns() const { return m_columns; }
    double fontPointSize() const { return m_fontSize; }
    QFont font() const;

    pages::Page build(const std::vector<EscpInterpreter::Line> &lines) const;

private:
    int m_cellWidth;
    int m_columns;
    QSizeF m_paper; // portrait, points
    bool m_landscape = false;
    double m_scale = 1.0; // points per inch of the form
    double m_unitX = 0.1; // points per horizontal unit
    double m_originX = 0;
    double m_originY = 0;
    double m_fontSize = 10;
    double m_advance = 0.6; // the font's advance width per point of size
    double m_baseStretch = 1.0;
};

} // namespace folha
