#pragma once

#include "ScopedValue.h"

#include <QString>

#include <functional>

namespace platform {

// Opens a text file in the user's text editor (the system's "notepad"); the path goes as
// one argument, never through a shell. False when no editor could be started.
bool openInTextEditor(const QString &path);

// While alive, requests to open files are handed to the given function instead.
using ShellHandler = std::function<bool(const QString &path)>;
class ScopedShellFake : public ScopedValue<ShellHandler>
{
public:
    explicit ScopedShellFake(ShellHandler handler);
};

} // namespace platform
