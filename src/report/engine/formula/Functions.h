#pragma once

#include "report/engine/formula/Value.h"

namespace engine::formula_detail
{

class Arguments;

// Built-in functions kept in files of their own, called from callFunction's switch.

// Texts (TextFunctions.cpp)
Value inStr(const Arguments &args);
Value inStrRev(const Arguments &args);
Value properCase(const Arguments &args);
Value space(const Arguments &args);
Value replicateString(const Arguments &args);
Value split(const Arguments &args);
Value join(const Arguments &args);
Value toNumber(const Arguments &args);
Value val(const Arguments &args);

// Dates (DateFunctions.cpp)
Value dateOf(const Arguments &args);
Value dateAdd(const Arguments &args);
Value dateDiff(const Arguments &args);
Value monthName(const Arguments &args);
Value weekdayName(const Arguments &args);
Value dayOfWeek(const Arguments &args);
Value dateSerial(const Arguments &args);
Value timeSerial(const Arguments &args);

// An amount in Brazilian Portuguese words (ToWords.cpp)
Value toWords(const Arguments &args);

} // namespace engine::formula_detail
