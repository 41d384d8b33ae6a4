/*
 * Supplies the real print and save dialogs behind ViewerDialogs, plus one process-wide slot for a
 * replacement. current() returns whatever dialogs are installed, or else a function-local
 * SystemDialogs built on first use. ScopedViewerDialogs installs its dialogs when constructed and
 * puts back the ones it found when destroyed, so nested scopes must end in reverse order of
 * creation.
 */
#include "ViewerDialogs.h"

#include "ScopedViewerDialogs.h"
#include "platform/MousePointer.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace viewer
{

namespace
{

class SystemDialogs final : public ViewerDialogs
{
public:
    bool askPrint(QPrinter &printer, int pageCount, int currentPage, QWidget *parent) override
    {
        const platform::ScopedCursorPause pause;
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        // With no pages the range is still 1 to 1, so the dialog never gets a maximum below its
        // minimum.
        dialog.setMinMax(1, std::max(1, pageCount));
        dialog.setFromTo(1, std::max(1, pageCount));
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage >= 0);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted;
    }

    QString askExportPath(const QString &suggestedPath, const QStringList &types,
                          QString &chosenType, QWidget *parent) override
    {
        const platform::ScopedCursorPause pause;
        // Preselects the last type if it is still offered, else the first; value(0) gives an empty
        // string when the list is empty.
        QString selected = types.contains(chosenType) ? chosenType : types.value(0);
        const QString path =
            QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar"), suggestedPath,
                                         types.join(QStringLiteral(";;")), &selected);
        // Passes back whichever filter the user left selected, even when the dialog was cancelled
        // and the path is empty.
        chosenType = selected;
        return path;
    }

    QString askPdfPath(const QString &suggestedPath, QWidget *parent) override
    {
        const platform::ScopedCursorPause pause;
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar para PDF"),
                                            suggestedPath,
                                            QStringLiteral("Documentos PDF (*.pdf)"));
    }
};

// Null while no scope is active; the scope's dialogs are only pointed to, not owned.
ViewerDialogs *g_installed = nullptr;

} // namespace

ViewerDialogs &ViewerDialogs::current()
{
    static SystemDialogs system;
    return g_installed ? *g_installed : system;
}

ScopedViewerDialogs::ScopedViewerDialogs(ViewerDialogs &dialogs) : m_previous(g_installed)
{
    g_installed = &dialogs;
}

ScopedViewerDialogs::~ScopedViewerDialogs()
{
    g_installed = m_previous;
}

} // namespace viewer
