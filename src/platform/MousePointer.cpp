/*
 * Keeps one program-wide pointer state and mirrors it onto Qt's override cursor. ScopedCursorPause
 * clears the override for its lifetime. Its destructor reapplies the stored state, so any
 * setMousePointer calls made in the meantime take effect then.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform
{

namespace
{
MousePointer g_pointer = MousePointer::Default;

void applyCursor(MousePointer pointer)
{
    // Without a GUI application, such as in a console run, the state is still recorded but no
    // cursor is touched.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Qt's override cursors form a stack. Popping all of them first means one call never piles
    // onto earlier ones.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    switch (pointer) {
    case MousePointer::Default:
    case MousePointer::Custom: // each window keeps its own cursor; nothing to override
        break;
    case MousePointer::Hourglass:
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        break;
    case MousePointer::ArrowHourglass:
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        break;
    }
}
} // namespace

void setMousePointer(MousePointer pointer)
{
    g_pointer = pointer;
    applyCursor(pointer);
}

MousePointer mousePointer()
{
    return g_pointer;
}

ScopedCursorPause::ScopedCursorPause()
{
    applyCursor(MousePointer::Default);
}

ScopedCursorPause::~ScopedCursorPause()
{
    applyCursor(g_pointer); // whatever the program set meanwhile wins
}

} // namespace platform
