/*
 * Gives the program's command line from a test's override when one is set, else from Qt's
 * arguments. ScopedCommandLine saves whether an override existed and its text, and restores
 * exactly that state, so nested scopes must unwind in reverse order.
 */
#include "EventPump.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace platform
{

namespace
{
std::optional<QString> g_commandLine;
}

void DoEvents()
{
    QCoreApplication::processEvents();
}

QString Command()
{
    if (g_commandLine)
        return *g_commandLine;
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

ScopedCommandLine::ScopedCommandLine(const QString &commandLine)
    : m_hadPrevious(g_commandLine.has_value()), m_previous(g_commandLine.value_or(QString()))
{
    g_commandLine = commandLine;
}

ScopedCommandLine::~ScopedCommandLine()
{
    if (m_hadPrevious)
        g_commandLine = m_previous;
    else
        g_commandLine.reset();
}

} // namespace platform
