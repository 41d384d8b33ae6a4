#pragma once

#include <QString>

namespace platform
{

// The folder for temporary files: $TMPDIR, else /tmp, made absolute and without its trailing
// separator. Like the system call it stands for, it does not check that the folder exists.
// Empty, with the last error set to ENAMETOOLONG, when the path is too long to name anything.
QString GetTempPath();

// Creates a new, empty file with a unique name in the folder, atomically (it never opens a file
// that exists): the prefix's first three characters, six random ones, ".tmp". Returns its full
// path, or empty with the last error set. A prefix that would put the file outside the folder
// (it holds a separator) is refused with EINVAL.
QString GetTempFileName(const QString &folder, const QString &prefix);

} // namespace platform
