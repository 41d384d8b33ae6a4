#pragma once

#include <functional>

class QPrinter;

namespace engine
{

// Lets the user set up the printer of a print-out (printer, copies) before it starts; false
// when the user cancels. The layer with windows answers with the print dialog: the engine
// itself opens no window, so it also runs where there is none.
using PrinterPrompt = std::function<bool(QPrinter &printer)>;

} // namespace engine
