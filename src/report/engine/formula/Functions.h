#pragma once

#include "report/engine/formula/Value.h"

namespace engine::formula_detail
{

class Arguments;

// Built-in functions kept in files of their own, called from callFunction's switch.

// Dates (DateFunctions.cpp)
Value dateOf(const Arguments &args);
Value dateAdd(const Arguments &args);
Value dateDiff(const Arguments &args);

} // namespace engine::formula_detail
