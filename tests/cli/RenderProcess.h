#pragma once

// Runs zvprelo-render as a user would, and reads back what it wrote.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace rendertest
{

using namespace Qt::StringLiterals;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

inline Run render(const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A text report whose page N reads "Relatório <name> - página N".
inline void writeTextReport(const QString &path, int pages)
{
    const QByteArray name = QFileInfo(path).completeBaseName().toUtf8();
    QByteArray text;
    for (int page = 1; page <= pages; ++page)
        text += "Relatório " + name + " - página " + QByteArray::number(page) + "\r\n\f";
    write(path, text);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of each page of a PDF, read back with poppler's pdftotext.
inline QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The PDF's bytes without its creation time, the one thing two renders may differ in.
inline QByteArray withoutCreationTime(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    static const QRegularExpression date(u"/CreationDate \\(D:[0-9Z+\\-']*\\)"_s);
    return QString::fromLatin1(bytes).remove(date).toLatin1();
}

// Every file below a folder, by its path there, with its bytes.
inline QMap<QString, QByteArray> filesBelow(const QString &folder, bool pdfWithoutTime)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readAll(path);
        files.insert(QDir(folder).relativeFilePath(path), pdfWithoutTime && path.endsWith(u".pdf"_s)
                                                              ? withoutCreationTime(bytes)
                                                              : bytes);
    }
    return files;
}

// Runs the renderer with a terminal as its standard error; returns what the terminal got.
// `whileRunning` is called now and then with the process and what the terminal got so far.
inline Run
renderOnTerminal(const QStringList &arguments,
                 const std::function<void(QProcess &, const QByteArray &)> &whileRunning = {})
{
    Run run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return run;
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray received;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    };
    QProcess process;
    process.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    process.start(QString::fromUtf8(ZV_RENDER_BIN), arguments);
    process.waitForStarted();
    ::close(terminal);
    while (!process.waitForFinished(50)) {
        drain();
        if (whileRunning)
            whileRunning(process, received);
    }
    drain();
    ::close(master);
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(received);
    return run;
}

} // namespace rendertest
