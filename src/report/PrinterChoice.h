#pragma once

#include "platform/ScopedValue.h"

#include <functional>

class QPrinter;

namespace impressao
{

// Shows the system's print dialog over the printer a direct print-out is about to use.
// True when the user confirmed (the printer holds the choice), false on cancel. The engine
// asks through this: it opens no window itself.
bool perguntar(QPrinter &printer);

// Tests answer in place of the dialog with the guard.
using Prompt = std::function<bool(QPrinter &printer)>;
class ScopedPrinterPrompt : public platform::ScopedValue<Prompt>
{
public:
    explicit ScopedPrinterPrompt(Prompt prompt);
};

} // namespace impressao
