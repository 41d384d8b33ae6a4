#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

namespace pages
{

// Qt rounds a font's pixel size on the device to whole pixels, and page devices have one
// pixel per point, so a 9.5 pt font would come out at 10 pt (lines 5% too wide). Text is
// laid out at this multiple of its size and drawn scaled down, keeping fractional sizes.
inline constexpr double kTextLayoutScale = 16.0;

// The font as text is laid out with, at kTextLayoutScale times its size.
QFont layoutFont(const QFont &font);

// The font's glyphs at one pixel per point, as page devices draw them; invalid for a font
// sized in pixels or one that cannot be loaded. Cached per font.
QRawFont pointSizedRawFont(const QFont &font);

// How far below the baseline an underline's middle lies, where QPainter puts it: the
// font's offset rounded up, a little way into the descent but not past it.
double underlineOffset(double underlinePosition, double descent);

// Measurements in points of text as paintPage() draws it (before any stretch).
class TextMetrics final
{
public:
    explicit TextMetrics(const QFont &font);

    double advance(const QString &text) const;
    double lineHeight() const;

private:
    QFont m_font;
};

} // namespace pages
