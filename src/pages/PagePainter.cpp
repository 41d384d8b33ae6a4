#include "PagePainter.h"

#include "TextMetrics.h"

#include <QPainter>

namespace pages
{

namespace
{

void paintText(QPainter &painter, const DrawItem &item)
{
    // Laid out large and drawn scaled down: see kTextLayoutScale.
    QFont font = layoutFont(item.font);
    font.setUnderline(item.underline);
    painter.setFont(font);
    painter.setPen(item.color);
    const double stretch = item.stretchX > 0 ? item.stretchX : 1.0;
    painter.save();
    painter.translate(item.rect.left(), item.rect.top());
    painter.scale(stretch / kTextLayoutScale, 1.0 / kTextLayoutScale);
    const QRectF local(0, 0, item.rect.width() * kTextLayoutScale / stretch,
                       item.rect.height() * kTextLayoutScale);
    painter.drawText(local, item.alignment, item.text);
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
