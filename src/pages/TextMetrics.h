#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>

class QPaintDevice;

namespace pages
{

// Qt rounds a font's pixel size on the device to whole pixels, and page devices have one
// pixel per point, so a 9.5 pt font would come out at 10 pt (lines 5% too wide). Text is
// laid out at this multiple of its size and drawn scaled down, keeping fractional sizes.
inline constexpr double kTextLayoutScale = 16.0;

// The font as text is laid out with, at kTextLayoutScale times its size.
QFont layoutFont(const QFont &font);

// A 72 dpi device: one pixel per point, as every page device is.
const QPaintDevice *pointDevice();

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
    // Whether `text` is no wider than `width`: the characters' own advances tell for most
    // texts, without shaping them; the rest are measured.
    bool fits(const QString &text, double width) const;
    // What of `text` shows in a box `width` wide, cut at character boundaries where the box
    // cuts it: the end for text aligned left (or justified), the beginning for text aligned
    // right, both for centred text. Each line of text with line breaks is cut on its own.
    QString visiblePart(const QString &text, double width, Qt::Alignment alignment) const;

private:
    QString visibleLine(const QString &line, double width, Qt::Alignment alignment) const;
    // The sum of the characters' own advances (kerning brings a line in, not out, by more than
    // a hair), or -1 for text beyond Latin-1 or with controls, which is measured whole instead.
    double roughAdvance(const QString &text) const;
    // A line's advance as the sum of its words', each shaped once, and of its spaces: exact for
    // a face whose spaces neither kern nor join with what stands beside them (most do not).
    double advanceByWords(const QString &text) const;
    bool spacesStandApart() const;
    // Whether shaping never makes text wider than its characters' own advances.
    bool shapingOnlyNarrows() const;

    // A font's metrics and its Latin-1 characters' advances (each < 0 until measured), shared
    // by the metrics of one font: a report measures with a few fonts, record after record.
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        std::array<float, 256> latin;
        int spacesApart = -1; // whether spaces shape as their own advance (-1: not yet known)
        int onlyNarrows = -1; // whether shaping never widens (-1: not yet known)
        QHash<QString, double> words; // shaped advances of words seen
        double lineHeight = -1;
    };
    std::shared_ptr<Face> m_face;
};

} // namespace pages
