#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// The path separator the system's paths use here ("\" on Windows, "/" elsewhere).
QChar pathSeparator();

// What the attribute lookup answers, with the values the original flags carry.
constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02u;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80u;

// Attributes of a path: INVALID_FILE_ATTRIBUTES when it does not exist or cannot be
// reached, the directory bit for a folder. Sets the system's last error on failure.
std::uint32_t GetFileAttributes(const QString &path);

// The name of the first entry that matches the path (wildcards "*" and "?" in its last
// part) and is neither hidden, nor a system file, nor a folder; empty when none does.
QString Dir(const QString &path);

// Creates one folder; false (with the system's last error set) when its name is empty,
// its parent is missing, or something of that name exists.
bool MkDir(const QString &path);

// The code the last failed system call left behind, and the system's text for a code.
std::uint32_t lastSystemError();
void setLastSystemError(std::uint32_t code);
QString systemErrorText(std::uint32_t code);

} // namespace platform
