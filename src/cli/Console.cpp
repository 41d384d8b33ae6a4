/*
 * Serialises every line the renderer writes on standard output and on its own error stream behind
 * one mutex. It also keeps at most one progress line on the error stream, which is wiped before
 * any other line goes out. Each progress update starts with "\r" and ends with the erase-to-end
 * escape, so it overwrites the last one. It is clipped to the terminal width so it never wraps.
 */
#include "Console.h"

#include "platform/LibraryMessages.h"

#include <QLocale>

#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Progress updates within this many milliseconds of the last one shown are dropped unless forced.
constexpr qint64 kUpdateEveryMs = 100;

void writeLine(std::FILE *stream, const QString &line)
{
    // Flushed at once so lines on the two streams appear in the order they were written.
    std::fputs(line.toUtf8().append('\n').constData(), stream);
    std::fflush(stream);
}

// A line longer than the terminal would wrap, and "\r" could no longer take it back.
int terminalColumns()
{
    winsize size{};
    // Falls back to 80 columns when the error descriptor is not a terminal or reports no usable
    // width.
    if (::ioctl(libraryMessages::ownErrorDescriptor(), TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col;
    return 80;
}

} // namespace

Console::Console(bool showProgress) : m_showProgress(showProgress) {}

bool Console::errorIsTerminal()
{
    return ::isatty(libraryMessages::ownErrorDescriptor()) == 1;
}

void Console::out(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    clearProgress();
    writeLine(stdout, line);
}

void Console::err(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    clearProgress();
    writeLine(libraryMessages::ownErrorStream(), line);
}

void Console::progress(const QString &text, bool force)
{
    if (!m_showProgress)
        return;
    QMutexLocker lock(&m_mutex);
    if (!force && m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < kUpdateEveryMs)
        return;
    m_sinceUpdate.start();
    // One column short of the width, so a terminal 80 columns wide shows at most 79 characters and
    // the cursor never reaches the last column.
    const QString shown = text.left(terminalColumns() - 1);
    std::fputs(("\r"_ba + shown.toUtf8() + "\x1b[K"_ba).constData(),
               libraryMessages::ownErrorStream());
    std::fflush(libraryMessages::ownErrorStream());
    m_progressShown = true;
}

void Console::endProgress()
{
    QMutexLocker lock(&m_mutex);
    clearProgress();
}

void Console::clearProgress()
{
    if (!m_progressShown)
        return;
    std::fputs("\r\x1b[K", libraryMessages::ownErrorStream());
    std::fflush(libraryMessages::ownErrorStream());
    m_progressShown = false;
}

QString pageProgressText(const QString &what, int done, int total)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // Example: done 120 and total -1787 give "Página 120 de 1.787…", with the ellipsis.
    if (total < 0) // the pages laid out so far: more are coming
        return u"%1 %2 de %3…"_s.arg(what, brazil.toString(done), brazil.toString(-total));
    return u"%1 %2 de %3"_s.arg(what, brazil.toString(done), brazil.toString(total));
}
