#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of an outside program, with what it printed.
struct ToolRun {
    int exitCode = -1; // -1 when it did not start, crashed or hung
    QString out;
    QString err;
};

inline ToolRun runTool(const QString &program, const QStringList &arguments,
                       const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, {}, QStringLiteral("%1 did not start").arg(program)};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) // a bound against hanging only
        return {-1, {}, QStringLiteral("%1 did not finish").arg(program)};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
