/*
 * Answers the folder browser's messages for a CDialogosComuns instance: when the browser starts it
 * preselects the instance's folder, and on each change of selection it shows the chosen folder's
 * path as the status text.
 */
#include "modDialogosComuns.h"

#include "CDialogosComuns.h"

#include "errors/modErros.h"
#include "platform/CommonDialogs.h"

namespace modDialogosComuns
{

std::int32_t ProcurarPastaCallback(std::int32_t hwnd, std::uint32_t uMsg, std::intptr_t lParam,
                                   std::intptr_t lpData)
{
    modErros::Ignore([&] {
        if (uMsg == platform::BFFM_INITIALIZED) {
            // The instance waits in the browser; it is only read here, never kept.
            const auto *dialogos = reinterpret_cast<const CDialogosComuns *>(lpData);
            const QString pasta = dialogos->Diretorio();
            if (!pasta.isEmpty())
                platform::SendMessageA(hwnd, platform::BFFM_SETSELECTIONA, -1, pasta);
        } else if (uMsg == platform::BFFM_SELCHANGED) {
            // SHGetPathFromIDListA fills this 260-character buffer; when it answers false, the
            // status text is left as it was.
            QString buffer(260, QLatin1Char(' '));
            const auto *item = reinterpret_cast<const platform::ItemIdList *>(lParam);
            if (platform::SHGetPathFromIDListA(item, buffer))
                platform::SendMessageA(hwnd, platform::BFFM_SETSTATUSTEXTA, 0, buffer);
        }
    });
    return 0;
}

} // namespace modDialogosComuns
