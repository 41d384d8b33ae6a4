/*
 * Maps the message icon onto a QMessageBox icon, with None meaning no icon. Shows one
 * application-modal OK box over the active window, if there is one.
 */
#include "QtMessageBox.h"

#include "MousePointer.h"

#include <QApplication>
#include <QMessageBox>

namespace platform
{

void showQtMessageBox(const ShownMessage &shown)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (shown.icon) {
    case MsgIcon::Critical: qtIcon = QMessageBox::Critical; break;
    case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    case MsgIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case MsgIcon::None: break;
    }
    QMessageBox box(qtIcon, shown.caption, shown.text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // An override cursor would keep the hourglass over the box.
    const ScopedCursorPause pause;
    box.exec();
}

} // namespace platform
