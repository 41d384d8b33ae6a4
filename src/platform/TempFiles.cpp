/*
 * Provides the temporary folder and creates uniquely named empty files with mkstemps. Failures are
 * reported as an empty result, with the error passed to setLastSystemError.
 */
#include "TempFiles.h"

#include "FileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform
{

QString GetTempPath()
{
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    // A relative TMPDIR is resolved against the current directory and cleaned, which also drops
    // any trailing slash.
    folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    // With its separator and the final NUL it must fit where the system takes a path.
    if (QFile::encodeName(folder).size() + 2 > PATH_MAX) {
        setLastSystemError(ENAMETOOLONG);
        return QString();
    }
    return folder;
}

QString GetTempFileName(const QString &folder, const QString &prefix)
{
    // Only the first three characters are used. If the cut splits a surrogate pair, the lone high
    // half is dropped.
    QString start = prefix.left(3);
    if (!start.isEmpty() && start.back().isHighSurrogate())
        start.chop(1); // half a character would not encode
    if (start.contains(pathSeparator()) || start.contains(QChar(u'\0'))) {
        setLastSystemError(EINVAL);
        return QString();
    }
    QString base = folder;
    if (!base.endsWith(pathSeparator()))
        base += pathSeparator();
    static const QByteArray suffix = ".tmp";
    // mkstemps replaces the six X and keeps the four-byte suffix after them. Prefix "rep" in /tmp
    // gives the template /tmp/repXXXXXX.tmp.
    QByteArray name = QFile::encodeName(base + start) + "XXXXXX" + suffix;
    const int fd = ::mkstemps(name.data(), int(suffix.size()));
    if (fd < 0) {
        setLastSystemError(static_cast<std::uint32_t>(errno));
        return QString();
    }
    ::close(fd);
    return QFile::decodeName(name);
}

} // namespace platform
