#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace pages
{

// One thing drawn on a page. Geometry is in points (1/72 inch) from the page's top left.
struct DrawItem {
    enum class Kind { Text, Line, Box, Image };

    Kind kind = Kind::Text;
    QRectF rect;              // Line: from rect.topLeft() to rect.bottomRight()
    QString text;             // Text only
    QFont font;               // Text only; point size in points
    int alignment = 0;        // Qt::Alignment flags for Text
    bool underline = false;   // drawn under the text (line printers' underline)
    double stretchX = 1.0;    // horizontal scale of the text (double width, condensed)
    QColor color = Qt::black; // text, line or box border
    QColor fill;              // Box fill; invalid means none
    double penWidth = 0.75;   // Line and Box
    QImage image;             // Image only
};

struct Page {
    QSizeF size; // points
    std::vector<DrawItem> items;
    QString text; // the page's plain text, line by line, for find and copy
};

// One entry of a report's group outline.
struct GroupEntry {
    QString title;
    int level = 0;     // 0 for the outermost groups
    int pageIndex = 0; // page the group starts on, from 0
};

} // namespace pages
