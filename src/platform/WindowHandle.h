#pragma once

#include <QWidget>

#include <cstdint>

namespace platform
{

// Window handles as the system's 32-bit numbers: a window gets one the first time it is
// asked for, and a handle whose window is gone finds nothing. 0 is no window.
std::int32_t windowHandle(QWidget *window);
QWidget *windowFromHandle(std::int32_t handle);

} // namespace platform
