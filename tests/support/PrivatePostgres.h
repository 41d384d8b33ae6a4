#pragma once

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// The throwaway PostgreSQL server that scripts/start-postgres started, as tests reach it.
struct PrivatePostgres {
    QString host;
    QString port;
    QString user;
    QString psql;

    // The server whose address start-postgres wrote to `envFile`; nullopt when it wrote none.
    static std::optional<PrivatePostgres> find(const QString &envFile)
    {
        QFile env(envFile);
        if (!env.open(QIODevice::ReadOnly))
            return std::nullopt;
        QHash<QString, QString> settings;
        for (const QByteArray &line : env.readAll().split('\n')) {
            // Only lines with a name before the first '=' count. The value keeps any later '=' and
            // loses its surrounding blanks, so "ZV_PG_PORT= 5433\r" gives "5433".
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                settings.insert(QString::fromUtf8(line.left(eq)),
                                QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
        // The psql path is ZV_PG_BIN with "/psql" appended. Without that key it is just "/psql".
        return PrivatePostgres{settings.value(QStringLiteral("ZV_PG_HOST")),
                               settings.value(QStringLiteral("ZV_PG_PORT")),
                               settings.value(QStringLiteral("ZV_PG_USER")),
                               settings.value(QStringLiteral("ZV_PG_BIN")) +
                                   QStringLiteral("/psql")};
    }

    // Runs `sql` in `database` with psql; empty when it succeeded, else what psql said.
    QString run(const QString &database, const QString &sql) const
    {
        QProcess p;
        // -X skips the user's psqlrc, so local settings cannot change the output. ON_ERROR_STOP=1
        // makes a failing statement end psql with a nonzero code, which the check below turns into
        // the returned message.
        p.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host,
                       QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"),
                       database, QStringLiteral("-c"), sql});
        p.waitForFinished(60000);
        // A crash counts as a failure even when the exit code reads 0. In every failure case the
        // caller gets psql's standard error.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                   ? QString()
                   : QString::fromUtf8(p.readAllStandardError());
    }

    // Its value in one line: psql -A -t.
    QString value(const QString &database, const QString &sql) const
    {
        QProcess p;
        // -A (unaligned) and -t (tuples only) make a single-value query print just that value.
        // Standard error is not read, so a failing query comes back as an empty string.
        p.start(psql, {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                       QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"),
                       user, QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString location(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host, port, database);
    }
};
