#pragma once

#include "Page.h"

#include <QList>
#include <QRawFont>
#include <QRectF>

#include <utility>
#include <vector>

// Where paintPage() puts the glyphs of a text item, so that other writers (the PDF writer)
// can draw the same glyphs at the same places without a QPainter.
namespace pages
{

// Glyphs of one face along a line. Positions are in `unit`s of points from the box's top
// left, before the item's horizontal stretch: 1 for line-printer runs, 1/kTextLayoutScale
// for text laid out large.
struct PlacedRun {
    QRawFont font; // at the size drawn, in units
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // The characters each glyph draws, as [begin, end) in PlacedText::text; empty for a glyph
    // that draws a piece of a character another glyph already stands for.
    std::vector<std::pair<int, int>> characters;
};

struct PlacedText {
    QString text; // what the runs' character ranges point into
    double unit = 1;
    std::vector<PlacedRun> runs;
    std::vector<QRectF> underlines; // filled, in units
    bool clip = false;              // to the item's box
};

// A fixed-pitch single-line run, drawn glyph by glyph at one pixel per point. False when
// the item is not one (wrapping, tabs, a glyph the font lacks, text wider than its box):
// paintPage() draws those through QPainter::drawText().
bool placeMonospacedRun(const DrawItem &item, PlacedText &out);

// Where QPainter::drawText() puts the item's text as paintPage() draws it: laid out at
// kTextLayoutScale, aligned in its box as the painter aligns it on a 72 dpi device (the
// PDF page), each line's glyph runs with the faces Qt picked for them (fallback faces
// included). False for wrapped text (Qt::TextWordWrap, Qt::TextWrapAnywhere) and other
// flags this does not follow. Texts of digits and the signs of numbers and dates are
// composed from each character's advance where the face was found to place those so;
// `mayCompose` false shapes every text.
bool placeLaidOutText(const DrawItem &item, PlacedText &out, bool mayCompose = true);
// Whether placeLaidOutText() composes the item's text rather than shaping it.
bool composesText(const DrawItem &item);

// The font as paintPage() lays out the item's text on the device, word spacing included
// (justified lines are stretched to their box by widening their spaces), and the alignment
// it draws the text with.
QFont drawingFont(const DrawItem &item, double stretch, const QPaintDevice *device);
int drawingAlignment(const DrawItem &item);

} // namespace pages
