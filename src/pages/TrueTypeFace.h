#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QRectF>

#include <vector>

namespace pages
{

// A TrueType face (outlines in 'glyf') read from its tables as Qt loaded it, for embedding
// in a PDF as a subset of the glyphs used. Faces without 'glyf' outlines (CFF, bitmap) and
// variable faces (whose 'glyf' holds only the default instance) are not usable.
class TrueTypeFace final
{
public:
    explicit TrueTypeFace(const QRawFont &raw);

    bool usable() const { return m_usable; }
    int glyphCount() const { return int(m_advances.size()); }
    // In thousandths of the font size.
    double advance(quint32 glyph) const
    {
        return glyph < m_advances.size() ? m_advances[glyph] : 0;
    }
    // Whether the face itself is bold or italic, as FreeType reads its style: a request the
    // face does not have is drawn by Qt with synthesized strokes or slant.
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    int weightClass() const { return m_weightClass; }
    bool fixedPitch() const { return m_fixedPitch; }
    const QByteArray &postScriptName() const { return m_postScriptName; }
    // Font descriptor metrics, in thousandths of the font size.
    QRectF boundingBox() const { return m_box; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; } // below the baseline, negative
    double capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }

    // A font program with the outlines of the used glyphs (by glyph id) and of the glyphs
    // they are composed of; every other glyph is kept empty, so glyph ids stay as they are.
    // Hinting is left out.
    QByteArray subset(const std::vector<bool> &used) const;

private:
    QRawFont m_raw;
    bool m_usable = false;
    std::vector<double> m_advances;
    int m_unitsPerEm = 1000;
    int m_numberOfHMetrics = 0;
    bool m_bold = false;
    bool m_italic = false;
    int m_weightClass = 400;
    bool m_fixedPitch = false;
    QByteArray m_postScriptName;
    QRectF m_box;
    double m_ascent = 0;
    double m_descent = 0;
    double m_capHeight = 0;
    double m_italicAngle = 0;
};

} // namespace pages
