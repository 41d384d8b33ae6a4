#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
ScopedShellFake::Handler g_handler;
}

bool openInTextEditor(const QString &path)
{
    if (g_handler)
        return g_handler(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ScopedShellFake::ScopedShellFake(Handler handler) : m_previous(std::move(g_handler))
{
    g_handler = std::move(handler);
}

ScopedShellFake::~ScopedShellFake()
{
    g_handler = std::move(m_previous);
}

} // namespace platform
