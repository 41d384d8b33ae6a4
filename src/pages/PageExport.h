#pragma once

#include "ExportResult.h"
#include "Page.h"

#include <QImage>
#include <QString>

namespace pages
{

class PageSource;

struct PdfOptions {
    QString title;
    QString creator = QStringLiteral("ZVPrelo");
    // The fast writer for fixed-pitch text embeds whole font files (about 420 KB), which
    // only pays off on long documents; shorter ones go through the writer that embeds just
    // the glyphs used. A source still reading on counts as long.
    int fastPathMinPages = 100;
};

// Writes every page of the source to a PDF, each page at its own size, text as real
// (selectable, searchable) text. The file appears only when the whole document was
// written: a failure or a cancel leaves no file, and an older file at the path intact.
// Pages that a lazy source adds while the export runs are written too.
ExportResult writePdf(const PageSource &source, const QString &path, const Progress &progress = {},
                      const PdfOptions &options = {});

// The page drawn on white at the given resolution; a null image when the resolution
// or the resulting size is unusable.
QImage renderPageImage(const Page &page, double dpi);

// Paint devices whose logical resolution is 72 dpi take paintPage() coordinates and
// font sizes in points as they stand; these make an image such a device.
void setImageToPointUnits(QImage &image);

} // namespace pages
