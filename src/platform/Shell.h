#pragma once

#include "ScopedValue.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace platform
{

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

// Opens a link (a web page, a mail address) in the user's default application. The URL is
// handed over as data, never through a shell. False when nothing could open it.
bool openLink(const QUrl &url);

// While alive, links are handed to the given function instead.
using LinkHandler = std::function<bool(const QUrl &url)>;
class ScopedLinkFake : public ScopedValue<LinkHandler>
{
public:
    explicit ScopedLinkFake(LinkHandler handler);
};

} // namespace platform
