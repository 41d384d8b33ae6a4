#pragma once

#include "Page.h"
#include "PageExport.h"
#include "PdfDocument.h"

#include <QByteArray>
#include <QRgb>

#include <vector>

class QIODevice;

namespace pages
{

class MonoFontFile;

// Writes PDF for pages made only of single-line DejaVu Sans Mono text, lines and boxes,
// placing each run of glyphs where paintPage() would draw it. Line-printer reports run
// to hundreds of such pages; QPdfWriter spends most of their export time on text layout
// and font subsetting that such pages do not need. Each face used is embedded whole.
class MonoPdfWriter final
{
public:
    MonoPdfWriter(QIODevice &device, const PdfOptions &options);

    // Writes the page at the given size; false, having written nothing, when the page has
    // anything this writer cannot draw as paintPage() does.
    bool addPage(const Page &page, const QSizeF &size);
    // Writes the fonts, the page tree, the document information and the cross-reference
    // table. Call once, after the last page.
    void finish();

private:
    struct FontUse {
        const MonoFontFile *file = nullptr;
        int object = 0;
        std::vector<char16_t> unicode; // by glyph id; 0 when the glyph is not used
    };
    // Graphics and text state of the content stream being written, so that operators are
    // emitted only when a value changes.
    struct State {
        int font = -1;
        double fontSize = 0;
        double charSpacing = 0;
        double scale = 100;
        QRgb fill = qRgb(0, 0, 0);
        QRgb stroke = qRgb(0, 0, 0);
        double lineWidth = 1;
        bool inText = false;
    };

    bool appendText(const DrawItem &item);
    bool appendLine(const DrawItem &item);
    bool appendBox(const DrawItem &item);
    void beginText();
    void endText();
    void setFill(QRgb color);
    void setStroke(QRgb color, double width);
    void appendPoint(double x, double y);
    void appendRect(const QRectF &rect);
    int fontIndex(const MonoFontFile *file);

    void writeFont(const FontUse &font);

    pdf::Document m_document;
    PdfOptions m_options;
    std::vector<FontUse> m_fonts;
    QByteArray m_content;
    QByteArray m_glyphs; // one text run's codes, kept to spare an allocation a run
    State m_state;
    double m_pageHeight = 0;
};

} // namespace pages
