#pragma once

#include <QString>

#include <cstdint>

namespace platform
{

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

// Clears a file's read-only protection: gives its owner write permission where it lacks it.
// A hidden name stays hidden (the name is what hides it). A symbolic link, and a file that has
// other names (hard links), are left alone, so that deleting one name never changes the file
// another name reaches. False, with the last error set, when the protection cannot be cleared.
bool ClearReadOnly(const QString &path);

// Deletes a file (or a link, not what it points to); false with the last error set.
bool DeleteFile(const QString &path);

// The code the last failed system call left behind, and the system's text for a code.
std::uint32_t lastSystemError();
void setLastSystemError(std::uint32_t code);
QString systemErrorText(std::uint32_t code);

} // namespace platform
