#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a text file in the user's text editor (the system's "notepad"); the path goes as
// one argument, never through a shell. False when no editor could be started.
bool openInTextEditor(const QString &path);

// While alive, requests to open files are handed to the given function instead.
class ScopedShellFake
{
public:
    using Handler = std::function<bool(const QString &path)>;
    explicit ScopedShellFake(Handler handler);
    ~ScopedShellFake();
    ScopedShellFake(const ScopedShellFake &) = delete;
    ScopedShellFake &operator=(const ScopedShellFake &) = delete;

private:
    Handler m_previous;
};

} // namespace platform
