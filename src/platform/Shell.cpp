/*
 * Opens files and links through QDesktopServices unless a test has installed a handler with
 * ScopedShellFake or ScopedLinkFake. The two handlers are independent, and a handler's result is
 * returned as is.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform
{

namespace
{
ShellHandler g_handler;
LinkHandler g_linkHandler;
} // namespace

bool openInTextEditor(const QString &path)
{
    if (g_handler)
        return g_handler(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ScopedShellFake::ScopedShellFake(ShellHandler handler) : ScopedValue(g_handler, std::move(handler))
{
}

bool openLink(const QUrl &url)
{
    if (g_linkHandler)
        return g_linkHandler(url);
    return QDesktopServices::openUrl(url);
}

ScopedLinkFake::ScopedLinkFake(LinkHandler handler) : ScopedValue(g_linkHandler, std::move(handler))
{
}

} // namespace platform
