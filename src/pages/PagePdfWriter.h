#pragma once

#include "Page.h"
#include "PageExport.h"
#include "PdfDocument.h"
#include "TextPlacement.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QRgb>

#include <memory>
#include <vector>

class QIODevice;

namespace pages
{

class TrueTypeFace;

// Writes report pages to PDF without QPdfWriter, drawing each item where paintPage()
// draws it: text as glyph runs shaped by Qt (fallback faces included) in embedded subsets
// of TrueType faces, lines, boxes, pictures as image objects, translucent colours.
//
// addPage() refuses, having written nothing of the page, what it cannot draw as the
// painter does; the caller then writes the whole document with QPdfWriter. That is:
// - text in a face without TrueType outlines (CFF or OpenType-CFF, bitmap or colour
//   faces) or in a variable face, where Qt or a fallback face Qt picked draws from one;
// - text in a face Qt draws with synthesized bold or slant (a bold or italic request the
//   family has no face for), or with a stretch of the font itself;
// - text wrapped by Qt (Qt::TextWordWrap, Qt::TextWrapAnywhere) or with other text flags
//   than alignment, Qt::TextDontClip and Qt::TextSingleLine;
// - text laid out right to left by the application's layout direction.
//
// Pages are written as they come; what stays until finish() is the used glyphs of each
// face and the objects of the pictures already written (the same picture is written once).
class PagePdfWriter final
{
public:
    PagePdfWriter(QIODevice &device, const PdfOptions &options);
    ~PagePdfWriter();

    // Writes the page at the given size; false when the page has anything this writer
    // cannot draw as paintPage() does.
    bool addPage(const Page &page, const QSizeF &size);
    // Writes the fonts and the rest of the document. Call once, after the last page.
    void finish();

private:
    struct Face {
        std::unique_ptr<TrueTypeFace> file;
        int object = 0;
        std::vector<bool> used;    // by glyph id
        std::vector<QString> text; // by glyph id: what the glyph stands for
    };
    // Graphics and text state of the content stream being written, so that operators are
    // emitted only when a value changes.
    struct State {
        int font = -1;
        double fontSize = 0;
        double scale = 100;
        QRgb fill = qRgb(0, 0, 0);
        QRgb stroke = qRgb(0, 0, 0);
        int fillAlpha = 255;
        int strokeAlpha = 255;
        double lineWidth = 1;
        bool inText = false;
    };

    bool appendText(const DrawItem &item);
    bool appendRun(const PlacedRun &run, const PlacedText &placed, const DrawItem &item,
                   double stretch);
    void appendLine(const DrawItem &item);
    void appendBox(const DrawItem &item);
    void appendImage(const DrawItem &item);
    void beginText();
    void endText();
    void setFill(const QColor &color);
    void setStroke(const QColor &color, double width);
    void setAlpha(int alpha, bool stroke);
    void appendPoint(double x, double y);
    void appendRect(const QRectF &rect);
    int faceIndex(const QRawFont &raw);
    int imageObject(const QImage &image);
    void writeFont(const Face &face);

    pdf::Document m_document;
    PdfOptions m_options;
    std::vector<Face> m_faces;
    QHash<QRawFont, int> m_faceOfRaw; // -1: not a face this writer can embed
    QHash<QString, int> m_faceOfKey;  // the same face at every size
    QHash<qint64, int> m_images;      // image object by QImage::cacheKey()
    QList<int> m_alphas;              // opacity states, by alpha
    QByteArray m_content;
    PlacedText m_placed;
    State m_state;
    double m_pageHeight = 0;
};

} // namespace pages
