#include "PagePainter.h"

#include "TextMetrics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>

#include <algorithm>

namespace pages
{

namespace
{

// A fixed-pitch font's glyphs, resolved once per face and size.
struct MonoFace {
    bool usable = false;
    QRawFont raw;
};

const MonoFace &monoFace(const QFont &font)
{
    thread_local QHash<QString, MonoFace> faces;
    const QString key = font.key();
    auto found = faces.constFind(key);
    if (found != faces.constEnd())
        return *found;
    MonoFace face;
    face.raw = pointSizedRawFont(font);
    face.usable = face.raw.isValid() && QFontInfo(font).fixedPitch();
    return *faces.insert(key, face);
}

// Line-printer reports draw thousands of single-line runs in a fixed-pitch font. Placing
// their glyphs directly skips text layout and shaping, which such text does not need.
// Anything else (wrapping, tabs, a glyph the font lacks, text wider than its box) is left
// to the general path.
bool paintMonospacedRun(QPainter &painter, const DrawItem &item, double stretch)
{
    if (item.text.isEmpty())
        return true;
    if (item.alignment &
        (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced | Qt::AlignJustify))
        return false;
    const MonoFace &face = monoFace(item.font);
    if (!face.usable)
        return false;
    const QList<quint32> glyphs = face.raw.glyphIndexesForString(item.text);
    if (glyphs.size() != item.text.size())
        return false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QChar c = item.text.at(i);
        if ((glyphs[i] == 0 && c != u' ') || c.isSurrogate() ||
            c.category() == QChar::Other_Control)
            return false;
    }
    const QList<QPointF> advances =
        face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    const double width = item.rect.width() / stretch;
    if (x > width + 0.01)
        return false; // the general path clips it to its box

    double left = 0;
    if (item.alignment & Qt::AlignRight)
        left = width - x;
    else if (item.alignment & Qt::AlignHCenter)
        left = (width - x) / 2;
    const double ascent = face.raw.ascent();
    const double height = ascent + face.raw.descent();
    double baseline = ascent;
    if (item.alignment & Qt::AlignBottom)
        baseline = item.rect.height() - face.raw.descent();
    else if (item.alignment & Qt::AlignVCenter)
        baseline = (item.rect.height() - height) / 2 + ascent;

    QGlyphRun run;
    run.setRawFont(face.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.save();
    painter.setPen(item.color);
    painter.translate(item.rect.left(), item.rect.top());
    painter.scale(stretch, 1.0);
    painter.drawGlyphRun(QPointF(left, baseline), run);
    // Not QGlyphRun's own underline: the raster engine places that decoration without the
    // painter's translation and runs it to the device's edge, striking through other lines.
    if (item.underline) {
        const double thickness = std::max(face.raw.lineThickness(), 0.1);
        const double middle =
            baseline + underlineOffset(face.raw.underlinePosition(), face.raw.descent());
        painter.fillRect(QRectF(left, middle - thickness / 2, x, thickness), item.color);
    }
    painter.restore();
    return true;
}

void paintText(QPainter &painter, const DrawItem &item)
{
    const double stretchX = item.stretchX > 0 ? item.stretchX : 1.0;
    if (paintMonospacedRun(painter, item, stretchX))
        return;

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
    int alignment = item.alignment;
    if (alignment & Qt::AlignJustify) {
        // Qt justifies only lines it wraps itself; a justified line is stretched to its box
        // by widening the spaces between its words.
        alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        const qsizetype spaces = item.text.count(u' ');
        const double natural = QFontMetricsF(font, painter.device()).horizontalAdvance(item.text);
        if (spaces > 0 && natural < local.width() && !item.text.contains(u'\n')) {
            font.setWordSpacing((local.width() - natural) / double(spaces));
            painter.setFont(font);
        }
    }
    painter.drawText(local, alignment, item.text);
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
