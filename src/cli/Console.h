#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// The renderer's lines on standard output and standard error, from any thread, and the
// one updating progress line on standard error, shown only when that is a terminal.
class Console
{
public:
    explicit Console(bool showProgress);

    static bool errorIsTerminal();

    void out(const QString &line);
    void err(const QString &line);
    // Replaces the progress line; updates closer together than the eye can follow are
    // skipped unless `force`.
    void progress(const QString &text, bool force = false);
    void endProgress();

private:
    void clearProgress(); // with the mutex held

    QMutex m_mutex;
    bool m_showProgress;
    bool m_progressShown = false;
    QElapsedTimer m_sinceUpdate;
};

// "Página 120 de 1.787": numbers grouped the Brazilian way.
// A negative total counts the pages known so far, with more to come.
QString pageProgressText(const QString &what, int done, int total);
