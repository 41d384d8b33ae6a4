/*
 * Asks for a printer through the installed test prompt when one is set, else through Qt's print
 * dialog.
 */
#include "PrinterChoice.h"

#include <QPrintDialog>

namespace impressao
{

namespace
{
Prompt g_prompt;
}

bool perguntar(QPrinter &printer)
{
    if (g_prompt)
        return g_prompt(printer);
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

ScopedPrinterPrompt::ScopedPrinterPrompt(Prompt prompt) : ScopedValue(g_prompt, std::move(prompt))
{
}

} // namespace impressao
