#pragma once

#include "MessageBox.h"

namespace platform
{

// The real modal box for MsgBox: one OK button, over the active window. A program with
// windows installs it with setMessageBoxPresenter at start-up.
void showQtMessageBox(const ShownMessage &shown);

} // namespace platform
