#pragma once

#include "report/engine/formula/Program.h"

#include <memory>

namespace engine::formula_detail
{

// Deepest nesting of parentheses, calls, branches and unary operators a formula may have.
constexpr int kMaxNesting = 256;

// Parses a whole formula into a tree; raises FormulaSyntax with the position on failure.
std::shared_ptr<Program> parseProgram(const QString &name, const QString &text);

} // namespace engine::formula_detail
