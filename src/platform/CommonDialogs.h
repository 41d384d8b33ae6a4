#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The system's open, save and folder dialogs, with the records and meanings of the Windows
// calls. Texts are Unicode here, so lengths and offsets count characters, not bytes.
namespace platform
{

// Open and save dialogs.
constexpr std::uint32_t OPENFILENAME_SIZE_VERSION_400 = 76;
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
constexpr std::uint32_t OFN_NOCHANGEDIR = 0x8;
constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr std::uint32_t OFN_EXPLORER = 0x80000;

// Extended error codes.
constexpr std::uint32_t CDERR_STRUCTSIZE = 0x0001;
constexpr std::uint32_t CDERR_DIALOGFAILURE = 0xFFFF;

struct OPENFILENAME {
    std::uint32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    QString lpstrFilter; // description NUL pattern NUL ...; null when there is none
    std::uint32_t nFilterIndex = 0;
    QString lpstrFile; // in: the preset name over NULs; out: the chosen path(s)
    std::uint32_t nMaxFile = 0;
    QString lpstrFileTitle;
    std::uint32_t nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0; // out: where the (first) name starts in lpstrFile
};

// True when the user confirmed; on false, CommDlgExtendedError tells a cancel (0) from a
// failure. The file buffer grows when a choice does not fit it, so nothing is cut.
bool GetOpenFileNameA(OPENFILENAME &ofn);
bool GetSaveFileNameA(OPENFILENAME &ofn);
std::uint32_t CommDlgExtendedError();

// Folder browser.
constexpr std::uint32_t BIF_RETURNONLYFSDIRS = 0x1;
constexpr std::uint32_t BIF_STATUSTEXT = 0x4;
constexpr std::uint32_t BFFM_INITIALIZED = 1;
constexpr std::uint32_t BFFM_SELCHANGED = 2;
constexpr std::uint32_t WM_USER = 0x400;
constexpr std::uint32_t BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr std::uint32_t BFFM_SETSELECTIONA = WM_USER + 102;

// An item of the shell's namespace; here always a folder of the file system.
struct ItemIdList {
    QString path;
};

using BrowseCallbackProc = std::int32_t (*)(std::int32_t hwnd, std::uint32_t uMsg,
                                            std::intptr_t lParam, std::intptr_t lpData);

struct BROWSEINFO {
    std::int32_t hwndOwner = 0;
    const ItemIdList *pidlRoot = nullptr; // none: the whole namespace
    QString *pszDisplayName = nullptr;
    QString lpszTitle;
    std::uint32_t ulFlags = 0;
    BrowseCallbackProc lpfn = nullptr;
    std::intptr_t lParam = 0;
    std::int32_t iImage = 0;
};

// The chosen folder's item, which the caller frees through SHGetMalloc; null on cancel.
ItemIdList *SHBrowseForFolderA(BROWSEINFO &info);
// Writes the item's path and a NUL over the start of the buffer; false when it has none.
bool SHGetPathFromIDListA(const ItemIdList *item, QString &buffer);

class IMalloc
{
public:
    void Free(ItemIdList *item) { delete item; }
};
std::shared_ptr<IMalloc> SHGetMalloc();

// Messages to a window of the dialog service (the browser's selection and status text).
std::intptr_t SendMessageA(std::int32_t hwnd, std::uint32_t msg, std::intptr_t wParam,
                           const QString &lParam);

// What stands behind the calls above: Qt's dialogs, or a test's fake.
class CommonDialogService
{
public:
    virtual ~CommonDialogService() = default;
    virtual bool getOpenFileName(OPENFILENAME &ofn) = 0;
    virtual bool getSaveFileName(OPENFILENAME &ofn) = 0;
    virtual std::uint32_t extendedError() = 0;
    virtual ItemIdList *browseForFolder(BROWSEINFO &info) = 0;
    virtual std::intptr_t sendMessage(std::int32_t hwnd, std::uint32_t msg, std::intptr_t wParam,
                                      const QString &lParam) = 0;
};

// While alive, the calls above go to the given service.
class ScopedCommonDialogs
{
public:
    explicit ScopedCommonDialogs(CommonDialogService &service);
    ~ScopedCommonDialogs();
    ScopedCommonDialogs(const ScopedCommonDialogs &) = delete;
    ScopedCommonDialogs &operator=(const ScopedCommonDialogs &) = delete;

private:
    CommonDialogService *m_previous;
};

} // namespace platform
