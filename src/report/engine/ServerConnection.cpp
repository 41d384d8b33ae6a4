#include "ServerConnection.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

namespace engine
{

namespace
{

// A limit written in the URI: a whole number from 0 (no limit) up.
bool readLimit(const QUrlQuery &query, const QString &key, const QString &unit, int &value,
               QString &error)
{
    if (!query.hasQueryItem(key))
        return true;
    const QString text = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok && number >= 0) {
        value = number;
        return true;
    }
    error = QStringLiteral("o valor de %1 no endereço deve ser um número inteiro de %2, ou 0 para "
                           "não ter limite (está '%3')")
                .arg(key, unit, text);
    return false;
}

// A little over ours, whole seconds: the driver's own limit ends what we stopped waiting for.
int driverSeconds(qint64 milliseconds)
{
    return int(std::min<qint64>((milliseconds + 999) / 1000 + 1, std::numeric_limits<int>::max()));
}

} // namespace

ServerConnection ServerConnection::fromUrl(const QUrl &url, const QString &driver, QString &error)
{
    ServerConnection connection;
    connection.driver = driver;
    connection.databaseName = url.path();
    if (connection.databaseName.startsWith(u'/'))
        connection.databaseName.remove(0, 1);
    connection.host = url.host();
    connection.port = url.port();
    connection.user = url.userName(QUrl::FullyDecoded);
    connection.password = url.password(QUrl::FullyDecoded);

    const QUrlQuery query(url);
    const QString connectKey = QStringLiteral("connect_timeout");
    const QString statementKey = QStringLiteral("statement_timeout");
    if (!readLimit(query, connectKey, QStringLiteral("segundos"), connection.connectTimeout,
                   error) ||
        !readLimit(query, statementKey, QStringLiteral("milissegundos"),
                   connection.statementTimeout, error))
        return connection;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != u"table" && key != connectKey && key != statementKey)
            connection.options.append(key + u'=' + value);
    }

    const qint64 connectMs = qint64(connection.connectTimeout) * 1000;
    const qint64 statementMs = connection.statementTimeout;
    // PostgreSQL ends a statement itself (SET statement_timeout once connected).
    if (driver == u"QPSQL") {
        if (connectMs > 0)
            connection.options.append(
                QStringLiteral("connect_timeout=%1").arg(driverSeconds(connectMs)));
    } else if (driver == u"QMYSQL") {
        if (connectMs > 0)
            connection.options.append(
                QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(driverSeconds(connectMs)));
        if (statementMs > 0)
            connection.options.append(
                QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(driverSeconds(statementMs)));
    } else if (driver == u"QODBC") {
        if (connectMs > 0)
            connection.options.append(
                QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(driverSeconds(connectMs)));
        if (statementMs > 0)
            connection.options.append(
                QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(driverSeconds(statementMs)));
    }
    return connection;
}

} // namespace engine
