#pragma once

#include <QString>

namespace platform
{

// One pass over the pending window events.
void DoEvents();

// The program's arguments after its own name, joined by single blanks.
QString Command();

// Tests set the command line the program would have been started with.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(const QString &commandLine);
    ~ScopedCommandLine();
    ScopedCommandLine(const ScopedCommandLine &) = delete;
    ScopedCommandLine &operator=(const ScopedCommandLine &) = delete;

private:
    bool m_hadPrevious;
    QString m_previous;
};

} // namespace platform
