#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace engine
{

// What a connection to a database server needs, read from a table's location URI
// (driver://user:password@host:port/database?table=…&connect_timeout=…&statement_timeout=…).
// Query items other than table and the two limits are passed on as the driver's connect
// options; the limits are also given to the driver in its own terms, a little longer than
// ours, so that a connection the reader stops waiting for ends soon after by itself.
struct ServerConnection {
    static constexpr int kDefaultConnectTimeout = 10;              // seconds
    static constexpr int kDefaultStatementTimeout = 5 * 60 * 1000; // milliseconds

    QString driver; // QPSQL, QMYSQL, QODBC
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QStringList options;
    int connectTimeout = kDefaultConnectTimeout;     // 0: no limit
    int statementTimeout = kDefaultStatementTimeout; // 0: no limit

    // Empty `error` when the URI's items make sense; otherwise what is wrong, in Portuguese.
    static ServerConnection fromUrl(const QUrl &url, const QString &driver, QString &error);
    QString connectOptions() const { return options.join(u';'); }
};

} // namespace engine
