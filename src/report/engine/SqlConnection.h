#pragma once

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace engine
{

// A name of the engine's own for a Qt SQL connection; the connection is removed once every
// handle to it is gone.
class ConnectionName
{
public:
    ConnectionName()
    {
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("zvprelo-engine-%1").arg(counter.fetchAndAddRelaxed(1));
    }
    ~ConnectionName() { QSqlDatabase::removeDatabase(m_name); }
    ConnectionName(const ConnectionName &) = delete;
    ConnectionName &operator=(const ConnectionName &) = delete;
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// The driver's own words for an error, for the detail of a message.
inline QString sqlErrorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.isEmpty() ? QStringLiteral("erro desconhecido") : text;
}

} // namespace engine
