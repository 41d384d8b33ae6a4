#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// The private CUPS scheduler that scripts/start-cups starts for the printing tests: a queue
// whose output lands in a PDF file and a stopped queue. The tests print through Qt's own
// CUPS support and read the spooled document back as text.
class CupsSpooler final
{
public:
    // Reads the settings start-cups wrote and points this process's CUPS client at the
    // scheduler; skipReason() says why it cannot be used.
    explicit CupsSpooler(const QString &envFile)
    {
        QFile file(envFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_reason = QStringLiteral("No CUPS scheduler: scripts/start-cups did not write %1 "
                                      "(see its message).")
                           .arg(envFile);
            return;
        }
        QHash<QString, QString> values;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                values.insert(QString::fromUtf8(line.left(equals)),
                              QString::fromUtf8(line.mid(equals + 1)).trimmed());
        }
        m_server = values.value(QStringLiteral("CUPS_SERVER"));
        m_queue = values.value(QStringLiteral("ZV_CUPS_QUEUE"));
        m_stoppedQueue = values.value(QStringLiteral("ZV_CUPS_STOPPED_QUEUE"));
        m_output = values.value(QStringLiteral("ZV_CUPS_OUTPUT"));
        if (m_server.isEmpty() || m_queue.isEmpty() || m_stoppedQueue.isEmpty() ||
            m_output.isEmpty()) {
            m_reason = QStringLiteral("No CUPS scheduler: %1 is incomplete.").arg(envFile);
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            m_reason =
                QStringLiteral("lpstat (cups-client) or pdftotext (poppler-utils) is missing.");
            return;
        }
        qputenv("CUPS_SERVER", m_server.toUtf8());
    }

    bool isUsable() const { return m_reason.isEmpty(); }
    QString skipReason() const { return m_reason; }
    QString queue() const { return m_queue; }
    QString stoppedQueue() const { return m_stoppedQueue; }

    // Readies the queue for one job: the last document goes, the finished jobs are noted.
    void beginJob()
    {
        QFile::remove(m_output);
        m_jobsBefore = finishedJobs();
    }

    // Waits for the job sent since beginJob() to finish and returns the text of each page of
    // the document the queue wrote, in order. Empty, with the reason in `error`, when no job
    // arrived or it left no document.
    QStringList spooledPages(QString &error) const
    {
        const QDeadlineTimer deadline(std::chrono::minutes(2)); // a bound against hanging only
        QStringList jobs;
        for (;;) {
            jobs = finishedJobs();
            for (const QString &job : std::as_const(m_jobsBefore))
                jobs.removeAll(job);
            if (!jobs.isEmpty() || deadline.hasExpired())
                break;
            QTest::qWait(100);
        }
        if (jobs.size() != 1) {
            error = QStringLiteral("expected one finished job on %1, found %2: %3")
                        .arg(m_queue)
                        .arg(jobs.size())
                        .arg(lpstat({QStringLiteral("-l"), QStringLiteral("-o"), m_queue}));
            return {};
        }
        if (!QFile::exists(m_output)) {
            error = QStringLiteral("job %1 left no document at %2").arg(jobs.first(), m_output);
            return {};
        }
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), m_output, QStringLiteral("-")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            error = QStringLiteral("pdftotext could not read %1: %2")
                        .arg(m_output, QString::fromUtf8(process.readAllStandardError()));
            return {};
        }
        QStringList pages =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
        pages.removeLast(); // after the last page's form feed
        return pages;
    }

    // A page's text as the comparison sees it: the characters in reading order, without the
    // blanks, whose widths a PDF reader can only estimate.
    static QString comparable(const QString &text)
    {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        return QString(text).remove(blanks);
    }

    // Ids of the jobs waiting on a queue.
    QStringList pendingJobs(const QString &queue) const
    {
        return jobs(QStringLiteral("not-completed"), queue);
    }

private:
    QString lpstat(const QStringList &arguments) const
    {
        QProcess process;
        process.start(QStringLiteral("lpstat"), arguments);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QStringList finishedJobs() const { return jobs(QStringLiteral("completed"), m_queue); }

    QStringList jobs(const QString &which, const QString &queue) const
    {
        QStringList ids;
        const QString out = lpstat({QStringLiteral("-W"), which, QStringLiteral("-o"), queue});
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << line.section(QLatin1Char(' '), 0, 0);
        return ids;
    }

    QString m_reason;
    QString m_server;
    QString m_queue;
    QString m_stoppedQueue;
    QString m_output;
    QStringList m_jobsBefore;
};
