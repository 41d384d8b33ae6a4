#pragma once

#include <cstdint>

namespace modDialogosComuns
{

// The folder browser's callback: opens the browser on the instance's folder and shows the
// highlighted folder's path as the status text. Always answers 0; failures end it quietly.
std::int32_t ProcurarPastaCallback(std::int32_t hwnd, std::uint32_t uMsg, std::intptr_t lParam,
                                   std::intptr_t lpData);

} // namespace modDialogosComuns
