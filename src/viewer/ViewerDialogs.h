#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace viewer
{

// The dialogs the viewer asks the user through. The real ones are the system's print
// dialog and save dialog; tests install their own with ScopedViewerDialogs.
class ViewerDialogs
{
public:
    virtual ~ViewerDialogs() = default;

    // Lets the user set up the printer (printer, page range, copies); false if cancelled.
    virtual bool askPrint(QPrinter &printer, int pageCount, int currentPage, QWidget *parent) = 0;
    // The path to export a PDF to; empty if cancelled.
    virtual QString askPdfPath(const QString &suggestedPath, QWidget *parent) = 0;

    // The installed dialogs: the innermost ScopedViewerDialogs, or the real ones.
    static ViewerDialogs &current();
};

} // namespace viewer
