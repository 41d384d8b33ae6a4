#pragma once

#include "errors/ErrObject.h"

#include <QString>

#include <cstdint>

namespace engine
{

// The engine raises with its own source text, so it heads the chain as an outside
// component's does.
inline QString errorSource()
{
    return QStringLiteral("ZVRelatorios");
}

// The engine's own error numbers (result codes, shown in hexadecimal by the standard
// message). ReportNotFound is the classic engine's code for a report file it cannot find.
enum Error : std::int32_t {
    ReportNotFound = static_cast<std::int32_t>(0x80043AC3u),
    UnsupportedFormat = static_cast<std::int32_t>(0x80044001u),
    MalformedDefinition = static_cast<std::int32_t>(0x80044002u),
    FormulaSyntax = static_cast<std::int32_t>(0x80044003u),
    FormulaEvaluation = static_cast<std::int32_t>(0x80044004u),
    DatabaseError = static_cast<std::int32_t>(0x80044005u),
    InvalidIndex = static_cast<std::int32_t>(0x80044006u),
    MissingParameter = static_cast<std::int32_t>(0x80044007u),
    PrintError = static_cast<std::int32_t>(0x80044008u),
    InvalidArgument = static_cast<std::int32_t>(0x80044009u),
    Cancelled = static_cast<std::int32_t>(0x8004400Au),
    ReportUnreadable = static_cast<std::int32_t>(0x8004400Bu),
    PageOverflow = static_cast<std::int32_t>(0x8004400Cu),
};

[[noreturn]] inline void raise(std::int32_t number, const QString &description)
{
    Err.Raise(number, errorSource(), description);
}

} // namespace engine
