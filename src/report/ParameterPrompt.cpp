/*
 * Decides how missing report parameters are asked for: a prompt installed through
 * ScopedParameterPrompt answers in place of the dialog, otherwise ParameterDialog opens for the
 * parameters with no current value.
 */
#include "ParameterPrompt.h"

#include "ParameterDialog.h"

#include "report/engine/ParameterFieldDefinition.h"
#include "report/engine/Report.h"

#include "platform/MousePointer.h"

namespace parametros
{

namespace
{

Prompt g_prompt;

bool askWithDialog(engine::Report &report, QWidget *parent)
{
    std::vector<ParameterDialog::Definition> missing;
    for (const auto &p : report.ParameterFields()) {
        if (!p->HasCurrentValue())
            missing.push_back(p);
    }
    // With every parameter already set no dialog opens and the answer is true.
    if (missing.empty())
        return true;
    ParameterDialog dialog(std::move(missing), parent);
    const platform::ScopedCursorPause pause;
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool perguntar(engine::Report &report, QWidget *parent)
{
    if (g_prompt)
        return g_prompt(report);
    return askWithDialog(report, parent);
}

ScopedParameterPrompt::ScopedParameterPrompt(Prompt prompt)
    : ScopedValue(g_prompt, std::move(prompt))
{
}

} // namespace parametros
