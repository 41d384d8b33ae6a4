/*
 * Puts Windows-style file calls on top of POSIX. Each path is encoded with Qt's file-name
 * encoding, and an empty encoding fails as ENOENT without a system call. Each failure leaves errno
 * in a per-thread slot that lastSystemError reads and systemErrorText describes. Names starting
 * with a dot count as hidden.
 */
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{
// Per thread, so one thread's failure never overwrites the code another thread is about to read.
thread_local std::uint32_t g_lastError = 0;

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}
} // namespace

QChar pathSeparator()
{
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

std::uint32_t GetFileAttributes(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {
    };
    // stat follows symbolic links, so a link reports what it points to, and a broken link fails.
    if (encoded.isEmpty() || ::stat(encoded.constData(), &st) != 0) {
        g_lastError = encoded.isEmpty() ? ENOENT : static_cast<std::uint32_t>(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (isHiddenName(QFileInfo(path).fileName()))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A plain visible file has no bit set and reports FILE_ATTRIBUTE_NORMAL (0x80); a hidden
    // folder reports 0x12.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

QString Dir(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    if (pattern.isEmpty() || isHiddenName(pattern))
        return QString();
    const bool wildcard = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
    // Without a wildcard the path names a single entry, returned only when it is an existing
    // regular file (QFileInfo::isFile follows links).
    if (!wildcard)
        return info.isFile() ? pattern : QString();

    // Only "*" and "?" are wildcards (not "[...]"), and names compare as the file system
    // stores them.
    QString expression = QRegularExpression::escape(pattern);
    // escape turns "*" into "\*" and "?" into "\?", so these two replacements revive only the
    // wildcards: "a?.txt" escapes to "a\?\.txt" and becomes "a.\.txt".
    expression.replace(QLatin1String("\\*"), QLatin1String(".*"));
    expression.replace(QLatin1String("\\?"), QLatin1String("."));
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::DotMatchesEverythingOption);
    // Names come sorted by name, so the first match in that order wins; QDir::Files leaves folders
    // out.
    const QStringList names = info.dir().entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (!isHiddenName(name) && matcher.match(name).hasMatch())
            return name;
    }
    return QString();
}

bool MkDir(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty()) {
        g_lastError = ENOENT;
        return false;
    }
    if (::mkdir(encoded.constData(), 0777) != 0) {
        g_lastError = static_cast<std::uint32_t>(errno);
        return false;
    }
    return true;
}

bool ClearReadOnly(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {
    };
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &st) != 0) {
        g_lastError = encoded.isEmpty() ? ENOENT : static_cast<std::uint32_t>(errno);
        return false;
    }
    // Here a file's own permissions never stop its deletion; only a file with one name is
    // changed, so that no name that stays behind sees a different file.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) || st.st_nlink > 1)
        return true;
    // Keeps the existing permission and special bits and adds only owner write.
    if (::chmod(encoded.constData(), (st.st_mode & 07777) | S_IWUSR) != 0) {
        g_lastError = static_cast<std::uint32_t>(errno);
        return false;
    }
    return true;
}

bool DeleteFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || ::unlink(encoded.constData()) != 0) {
        g_lastError = encoded.isEmpty() ? ENOENT : static_cast<std::uint32_t>(errno);
        return false;
    }
    return true;
}

std::uint32_t lastSystemError()
{
    return g_lastError;
}

void setLastSystemError(std::uint32_t code)
{
    g_lastError = code;
}

QString systemErrorText(std::uint32_t code)
{
    // strerror invents a text for codes it does not know, in the user's language; a code
    // without a symbolic name is one the system has no text for.
    const int number = static_cast<int>(code);
    // Codes above INT_MAX turn negative under the cast and also get an empty text.
    if (number < 0 || !strerrorname_np(number))
        return QString();
    const char *text = std::strerror(number);
    QString result = text ? QString::fromLocal8Bit(text) : QString();
    while (result.endsWith(QLatin1Char('\n')) || result.endsWith(QLatin1Char('\r')))
        result.chop(1);
    return result;
}

} // namespace platform
