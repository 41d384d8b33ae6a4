#include "LibraryMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

// Sanitizer builds send their reports where our own lines go.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_SANITIZED 1
#endif
#endif

#ifdef ZV_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstdint>

namespace libraryMessages
{

namespace
{

std::FILE *g_ownError = nullptr;
int g_ownErrorFd = STDERR_FILENO;

bool debugging()
{
    return !qEnvironmentVariableIsEmpty("ZV_DEBUG");
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A fatal message ends the program: its reason is the last thing worth seeing.
    if (type != QtFatalMsg && !debugging())
        return;
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    const QByteArray line =
        (category.isEmpty() || category == "default" ? QByteArray() : category + ": ") +
        message.toUtf8() + '\n';
    std::fputs(line.constData(), ownErrorStream());
    std::fflush(ownErrorStream());
}

} // namespace

void install()
{
    qInstallMessageHandler(handler);
    if (debugging() || g_ownError)
        return;
    // Our lines keep the real standard error; descriptor 2, where libraries write without
    // asking, goes nowhere.
    const int own = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (own < 0)
        return;
    std::FILE *stream = ::fdopen(own, "w");
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!stream || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
        if (stream)
            std::fclose(stream);
        else
            ::close(own);
        if (null >= 0)
            ::close(null);
        return;
    }
    ::close(null);
    g_ownError = stream;
    g_ownErrorFd = own;
#ifdef ZV_SANITIZED
    // A sanitizer's report is ours to see: it goes where our own lines go.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(own)));
#endif
}

std::FILE *ownErrorStream()
{
    return g_ownError ? g_ownError : stderr;
}

int ownErrorDescriptor()
{
    return g_ownErrorFd;
}

} // namespace libraryMessages
