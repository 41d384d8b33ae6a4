/*
 * Sets the busy pointer on construction; destruction deletes the progress dialog and restores the
 * saved pointer. The dialog shows itself only if the job is still running after kMomentMs.
 */
#include "JobFeedback.h"

#include <QProgressDialog>

namespace viewer
{

namespace
{
constexpr int kMomentMs = 500;
}

JobFeedback::JobFeedback(const QString &label, QWidget *parent)
    : m_previousPointer(platform::mousePointer())
{
    platform::setMousePointer(platform::MousePointer::Hourglass);
    // A 0–0 range shows a busy bar until the progress callback sets a maximum.
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancelar"), 0, 0, parent);
    m_dialog->setObjectName(QStringLiteral("jobProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Aguarde"));
    m_dialog->setWindowModality(Qt::WindowModal); // lets Cancel through while blocking the rest
    m_dialog->setMinimumDuration(kMomentMs);
    // Reaching the maximum neither resets nor hides the dialog.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
}

JobFeedback::~JobFeedback()
{
    delete m_dialog;
    platform::setMousePointer(m_previousPointer);
}

pages::Progress JobFeedback::progress()
{
    // Holds the dialog by QPointer, so once it is deleted the callback keeps returning true.
    return [dialog = m_dialog](int done, int total) {
        if (!dialog)
            return true;
        dialog->setMaximum(total);
        dialog->setValue(done);
        // Keeps only the first label line, so repeated calls replace the page line rather than
        // stacking it.
        dialog->setLabelText(dialog->labelText().section(QLatin1Char('\n'), 0, 0) +
                             QStringLiteral("\nPágina %1 de %2").arg(done).arg(total));
        return !dialog->wasCanceled();
    };
}

} // namespace viewer
