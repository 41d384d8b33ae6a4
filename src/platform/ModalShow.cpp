/*
 * Shows a dialog application-modally with exec and returns once it closes. While a
 * ScopedModalShowFake is alive, the dialog goes to the test's handler instead.
 */
#include "ModalShow.h"

#include <QDialog>

namespace platform
{

namespace
{
ModalShowHandler g_handler;
}

void showModal(QDialog &dialog)
{
    if (g_handler) {
        g_handler(dialog);
        return;
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

ScopedModalShowFake::ScopedModalShowFake(ModalShowHandler handler)
    : ScopedValue(g_handler, std::move(handler))
{
}

} // namespace platform
