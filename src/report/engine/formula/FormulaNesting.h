#pragma once

#include "report/engine/formula/Program.h"

namespace engine::formula_detail
{

// Counts nested Formula::evaluate calls on this thread; raises past the limit.
class FormulaNesting final
{
public:
    explicit FormulaNesting(const Program &program);
    ~FormulaNesting();
    FormulaNesting(const FormulaNesting &) = delete;
    FormulaNesting &operator=(const FormulaNesting &) = delete;
};

} // namespace engine::formula_detail
