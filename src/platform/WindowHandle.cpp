/*
 * Hands out 32-bit numbers for widgets from a process-wide table kept in both directions. When a
 * widget is destroyed both entries are dropped, so its handle then resolves to null.
 */
#include "WindowHandle.h"

#include <QHash>
#include <QPointer>

namespace platform
{

namespace
{

struct Handles {
    QHash<std::int32_t, QPointer<QWidget>> windows;
    QHash<QWidget *, std::int32_t> numbers;
    std::int32_t next = 0x10000; // far from 0 and from small numbers a caller might invent
};

Handles &handles()
{
    static Handles h;
    return h;
}

} // namespace

std::int32_t windowHandle(QWidget *window)
{
    if (!window)
        return 0;
    Handles &h = handles();
    const auto found = h.numbers.constFind(window);
    // An existing number is returned only while the handle table still maps it to this same
    // widget; otherwise a new one is issued.
    if (found != h.numbers.constEnd() && h.windows.value(*found) == window)
        return *found;
    // Numbers only grow from 0x10000, so a freed handle is never given to another widget.
    const std::int32_t handle = h.next++;
    h.numbers.insert(window, handle);
    h.windows.insert(handle, window);
    QObject::connect(window, &QObject::destroyed, [window, handle] {
        handles().numbers.remove(window);
        handles().windows.remove(handle);
    });
    return handle;
}

QWidget *windowFromHandle(std::int32_t handle)
{
    return handle == 0 ? nullptr : handles().windows.value(handle).data();
}

} // namespace platform
