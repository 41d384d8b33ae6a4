#pragma once

namespace platform
{

// The screen-wide mouse pointer, one state for the whole program (not a stack).
enum class MousePointer { Default = 0, Hourglass = 11, ArrowHourglass = 13, Custom = 99 };

void setMousePointer(MousePointer pointer);
MousePointer mousePointer();

// Lifts the screen-wide pointer while a modal box is up and puts it back after.
class ScopedCursorPause
{
public:
    ScopedCursorPause();
    ~ScopedCursorPause();
    ScopedCursorPause(const ScopedCursorPause &) = delete;
    ScopedCursorPause &operator=(const ScopedCursorPause &) = delete;
};

} // namespace platform
