#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
ShellHandler g_handler;
}

bool openInTextEditor(const QString &path)
{
    if (g_handler)
        return g_handler(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ScopedShellFake::ScopedShellFake(ShellHandler handler) : ScopedValue(g_handler, std::move(handler)) {}

} // namespace platform
