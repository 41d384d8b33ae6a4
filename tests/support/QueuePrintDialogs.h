#pragma once

#include "viewer/ViewerDialogs.h"

#include <QPrinter>

// Answers the viewer's print dialog as a user would: a system printer, a page range,
// copies and collation; never a window.
class QueuePrintDialogs final : public viewer::ViewerDialogs
{
public:
    bool askPrint(QPrinter &printer, int, int, QWidget *) override
    {
        ++printAsked;
        printer.setPrinterName(printerName);
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        return true;
    }

    QString askPdfPath(const QString &, QWidget *) override { return {}; }

    QString printerName;
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0;
    int to = 0;
    int copies = 1;
    bool collate = true;
    int printAsked = 0;
};
