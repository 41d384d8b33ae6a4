#pragma once

#include "ExportResult.h"

class QPrinter;

namespace pages
{

class PageSource;

// A run of pages, from 0, both ends included.
struct PageRange {
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    int count() const { return isEmpty() ? 0 : last - first + 1; }
};

// The pages the user chose in the print dialog (all, from-to, the current page),
// clipped to the pages there are.
PageRange printRange(const QPrinter &printer, int pageCount, int currentPage);

// Prints the range on the printer as it was set up (printer, paper, copies, collation).
// Each page is turned to its own orientation and shrunk to fit a smaller paper, never
// enlarged. When the printer cannot make copies itself, they are printed here.
// Cancelling through the progress aborts the print job.
ExportResult printPages(const PageSource &source, QPrinter &printer, PageRange range,
                        const Progress &progress = {});

} // namespace pages
