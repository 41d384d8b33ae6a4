#pragma once

#include "pages/ExportResult.h"
#include "platform/MousePointer.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace viewer
{

// While a long job runs: the busy pointer, and once it has taken more than a moment a
// progress dialog whose Cancel stops the job. Both go away with this object.
class JobFeedback final
{
public:
    JobFeedback(const QString &label, QWidget *parent);
    ~JobFeedback();
    JobFeedback(const JobFeedback &) = delete;
    JobFeedback &operator=(const JobFeedback &) = delete;

    // Reports to the dialog; false once the user has cancelled.
    pages::Progress progress();
    // The dialog itself, for a wait with no steps to count.
    QProgressDialog *dialog() const { return m_dialog; }

private:
    platform::MousePointer m_previousPointer;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace viewer
