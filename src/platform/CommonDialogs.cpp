/*
 * Routes the Windows-style dialog calls to one CommonDialogService: the one installed by the
 * newest live ScopedCommonDialogs, else a QtCommonDialogService built on first use and kept for
 * the program's life. Scopes nest by remembering the service they replaced, so they must end in
 * reverse order of creation.
 */
#include "CommonDialogs.h"

#include "QtCommonDialogs.h"

namespace platform
{

namespace
{

CommonDialogService *g_service = nullptr;

CommonDialogService &service()
{
    if (g_service)
        return *g_service;
    static QtCommonDialogService real;
    return real;
}

} // namespace

bool GetOpenFileNameA(OPENFILENAME &ofn)
{
    return service().getOpenFileName(ofn);
}

bool GetSaveFileNameA(OPENFILENAME &ofn)
{
    return service().getSaveFileName(ofn);
}

std::uint32_t CommDlgExtendedError()
{
    return service().extendedError();
}

ItemIdList *SHBrowseForFolderA(BROWSEINFO &info)
{
    return service().browseForFolder(info);
}

bool SHGetPathFromIDListA(const ItemIdList *item, QString &buffer)
{
    if (!item || item->path.isEmpty())
        return false;
    // The NUL is part of what is written: for the path "/tmp" the text has 5 characters, so a
    // 3-character buffer grows to 5, while a longer buffer keeps its tail after the NUL.
    const QString text = item->path + QChar(u'\0');
    if (text.size() > buffer.size())
        buffer.resize(text.size());
    buffer.replace(0, text.size(), text);
    return true;
}

std::shared_ptr<IMalloc> SHGetMalloc()
{
    return std::make_shared<IMalloc>();
}

std::intptr_t SendMessageA(std::int32_t hwnd, std::uint32_t msg, std::intptr_t wParam,
                           const QString &lParam)
{
    return service().sendMessage(hwnd, msg, wParam, lParam);
}

ScopedCommonDialogs::ScopedCommonDialogs(CommonDialogService &service) : m_previous(g_service)
{
    g_service = &service;
}

ScopedCommonDialogs::~ScopedCommonDialogs()
{
    g_service = m_previous;
}

} // namespace platform
