#pragma once

#include "report/engine/formula/Program.h"

#include <optional>

namespace engine::formula_detail
{

// The most arguments a function takes: a call keeps them in a fixed array of this size.
inline constexpr int kMaxArguments = 3;

struct FunctionInfo {
    const char *name;
    Function function;
    int minArgs;
    int maxArgs;
    ValueType type;
};

struct SummaryInfo {
    const char *name;
    SummaryFunction function;
    ValueType type;
};

// Look-ups by name, case-insensitive; nullptr or nullopt when the name is not built in.
const FunctionInfo *findFunction(const QString &name);
const SummaryInfo *findSummary(const QString &name);
std::optional<Special> findSpecial(const QString &name);

} // namespace engine::formula_detail
