#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "PageExport.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

namespace pages
{

namespace
{

// A 72 dpi device: one pixel per point, as every page device is.
const QPaintDevice *pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        setImageToPointUnits(image);
        return image;
    }();
    return &device;
}

} // namespace

QFont layoutFont(const QFont &font)
{
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(int(font.pixelSize() * kTextLayoutScale));
    else
        scaled.setPointSizeF(font.pointSizeF() * kTextLayoutScale);
    return scaled;
}

QRawFont pointSizedRawFont(const QFont &font)
{
    thread_local QHash<QString, QRawFont> fonts;
    const QString key = font.key();
    auto found = fonts.constFind(key);
    if (found != fonts.constEnd())
        return *found;
    QRawFont raw;
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0) {
        raw = QRawFont::fromFont(font);
        if (raw.isValid())
            raw.setPixelSize(font.pointSizeF());
    }
    return *fonts.insert(key, raw);
}

TextMetrics::TextMetrics(const QFont &font) : m_font(layoutFont(font)) {}

double TextMetrics::advance(const QString &text) const
{
    return QFontMetricsF(m_font, pointDevice()).horizontalAdvance(text) / kTextLayoutScale;
}

double TextMetrics::lineHeight() const
{
    return QFontMetricsF(m_font, pointDevice()).height() / kTextLayoutScale;
}

double underlineOffset(double underlinePosition, double descent)
{
    double offset = std::ceil(underlinePosition) + 0.5;
    if (underlinePosition <= descent)
        offset = std::min(offset, descent - 0.5);
    return offset;
}

} // namespace pages
