#pragma once

#include "platform/ScopedValue.h"

#include <functional>

class QWidget;

namespace engine
{
class Report;
}

namespace parametros
{

// Asks the user for every parameter of the report that has no value yet and stores the
// answers. True when there was nothing to ask or the user confirmed; false on cancel.
bool perguntar(engine::Report &report, QWidget *parent);

// Tests answer in place of the dialog with the guard.
using Prompt = std::function<bool(engine::Report &report)>;
class ScopedParameterPrompt : public platform::ScopedValue<Prompt>
{
public:
    explicit ScopedParameterPrompt(Prompt prompt);
};

} // namespace parametros
