#pragma once

#include "errors/ErrObject.h"

#include <QString>

#include <cstdint>

namespace folha
{

// The component raises with its own source text, so it heads the chain as an outside
// component's does.
inline QString errorSource()
{
    return QStringLiteral("ZVFolha");
}

inline constexpr std::int32_t kObjectError = static_cast<std::int32_t>(0x80040000u);

enum Error : std::int32_t {
    FileNotFound = 53,
    FileAccess = 75,
    NotATextReport = kObjectError + 513,
    NoFileGiven = kObjectError + 514,
    FileChanged = kObjectError + 515,
};

[[noreturn]] inline void raise(std::int32_t number, const QString &description)
{
    Err.Raise(number, errorSource(), description);
}

} // namespace folha
