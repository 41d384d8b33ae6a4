#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <vector>

class QFont;

namespace pages
{

// One face of DejaVu Sans Mono as its TrueType file on disk, for embedding whole in a PDF.
// Glyph lookups and advances are cached, since a long report asks for the same few
// characters tens of thousands of times. Instances live for the thread and are never freed.
class MonoFontFile final
{
public:
    // A font at one size: the face file it resolves to (null when it is not a DejaVu Sans
    // Mono file that can be found) and its metrics in points as the painter has them. At a
    // given size the painter's advances are rounded to 1/64 point, so a character cell
    // differs a little from the design advance scaled.
    struct Sized {
        const MonoFontFile *file = nullptr;
        double size = 0;
        double advance = 0; // of a character cell
        double ascent = 0;
        double descent = 0;
        double underlinePosition = 0;
        double lineThickness = 0;
    };

    static const Sized &resolve(const QFont &font);

    // The glyph drawing a character, or -1 when the face has none for it, or it is a
    // control character or half of a surrogate pair.
    int glyph(QChar c) const;
    // In thousandths of the font size.
    double advance(int glyph) const;
    double defaultAdvance() const { return m_defaultAdvance; }

    const QByteArray &postScriptName() const { return m_postScriptName; }
    bool italic() const { return m_italic; }
    bool bold() const { return m_bold; }
    // Font descriptor metrics, in thousandths of the font size.
    QRectF boundingBox() const { return m_box; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }

    // The whole file, and the same deflated as a zlib stream.
    const QByteArray &fileData() const { return m_file; }
    const QByteArray &deflatedFileData() const;

private:
    MonoFontFile(const QString &path, const QRawFont &raw, bool bold, bool italic);
    static Sized resolveByKey(const QFont &font);
    static const MonoFontFile *forRawFont(const QRawFont &raw);

    QString m_path;
    QByteArray m_file;
    QRawFont m_raw; // at 1000 pixels, so advances come in thousandths
    QByteArray m_postScriptName;
    bool m_bold = false;
    bool m_italic = false;
    QRectF m_box;
    double m_ascent = 0;
    double m_descent = 0;
    double m_capHeight = 0;
    double m_italicAngle = 0;
    double m_defaultAdvance = 0;
    mutable std::vector<int> m_glyphs;      // by UTF-16 code unit; -2 not looked up yet
    mutable std::vector<double> m_advances; // by glyph; negative not measured yet
    mutable QByteArray m_deflated;
};

} // namespace pages
