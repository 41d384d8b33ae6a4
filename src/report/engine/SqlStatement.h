#pragma once

#include <QString>

#include <optional>

namespace engine
{

// The one statement of an SQL text, without its closing ';' and the blanks or comments after
// it; nullopt when another statement follows. A ';' inside quotes ('…', "…", `…`, […]) or
// comments (-- …, /* … */) does not end a statement.
std::optional<QString> singleSqlStatement(const QString &sql);

} // namespace engine
