#include "PagePainter.h"

#include "TextMetrics.h"
#include "TextPlacement.h"

#include <QGlyphRun>
#include <QPainter>

namespace pages
{

namespace
{

// Line-printer reports draw thousands of single-line runs in a fixed-pitch font. Placing
// their glyphs directly skips text layout and shaping, which such text does not need.
bool paintMonospacedRun(QPainter &painter, const DrawItem &item, double stretch)
{
    thread_local PlacedText placed;
    if (!placeMonospacedRun(item, placed))
        return false;
    painter.save();
    painter.setPen(item.color);
    painter.translate(item.rect.left(), item.rect.top());
    painter.scale(stretch, 1.0);
    for (const PlacedRun &run : placed.runs) {
        QGlyphRun glyphs;
        glyphs.setRawFont(run.font);
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(run.positions);
        painter.drawGlyphRun(QPointF(), glyphs);
    }
    // Not QGlyphRun's own underline: the raster engine places that decoration without the
    // painter's translation and runs it to the device's edge, striking through other lines.
    for (const QRectF &underline : placed.underlines)
        painter.fillRect(underline, item.color);
    painter.restore();
    return true;
}

void paintText(QPainter &painter, const DrawItem &item)
{
    if (item.text.isEmpty())
        return;
    const double stretch = item.stretchX > 0 ? item.stretchX : 1.0;
    if (paintMonospacedRun(painter, item, stretch))
        return;

    // Laid out large and drawn scaled down: see kTextLayoutScale.
    painter.setFont(drawingFont(item, stretch, painter.device()));
    painter.setPen(item.color);
    painter.save();
    painter.translate(item.rect.left(), item.rect.top());
    painter.scale(stretch / kTextLayoutScale, 1.0 / kTextLayoutScale);
    const QRectF local(0, 0, item.rect.width() * kTextLayoutScale / stretch,
                       item.rect.height() * kTextLayoutScale);
    painter.drawText(local, drawingAlignment(item), item.text);
    painter.restore();
}

} // namespace

void paintPage(QPainter &painter, const Page &page)
{
    painter.save();
    for (const DrawItem &item : page.items) {
        switch (item.kind) {
        case DrawItem::Kind::Text: paintText(painter, item); break;
        case DrawItem::Kind::Line:
            painter.setPen(QPen(item.color, item.penWidth));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case DrawItem::Kind::Box:
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawItem::Kind::Image: painter.drawImage(item.rect, item.image); break;
        }
    }
    painter.restore();
}

} // namespace pages
