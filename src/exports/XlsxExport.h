#pragma once

#include "DataRows.h"

#include "pages/ExportResult.h"

namespace pages
{
class PageSource;
}

// Workbooks through libxlsxwriter, in its constant-memory mode: rows go to disk as they are
// written. Each file appears only when complete, never over an input file.
namespace exports
{

// Data only: one row per data row, typed cells (numbers, "R$" currency, real dates,
// booleans), a bold frozen title row with an autofilter, columns as wide as their text.
// pagesWritten is the number of data rows.
pages::ExportResult writeXlsxData(const DataRows &data, const QString &path,
                                  const pages::Progress &progress = {},
                                  const QStringList &inputs = {});

// As laid out: every page's texts in a grid of rows and columns taken from their
// positions, with their fonts, colours and alignment, and a page break after each page.
pages::ExportResult writeXlsxLayout(const pages::PageSource &source, const QString &path,
                                    const pages::Progress &progress = {});

// A text report: one worksheet, one line per row.
pages::ExportResult writeXlsxLines(const pages::PageSource &source, const QString &path,
                                   const pages::Progress &progress = {});

} // namespace exports
