#pragma once

#include <QString>
#include <QStringList>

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
    // Asks where to export and in which of `types` (file-dialog filters, the first is PDF);
    // `chosenType` comes in as the last choice and goes out as this one. Dialogs that know
    // only PDF answer through askPdfPath().
    virtual QString askExportPath(const QString &suggestedPath, const QStringList &types,
                                  QString &chosenType, QWidget *parent)
    {
        chosenType = types.value(0);
        return askPdfPath(suggestedPath, parent);
    }

    // The installed dialogs: the innermost ScopedViewerDialogs, or the real ones.
    static ViewerDialogs &current();
};

} // namespace viewer
