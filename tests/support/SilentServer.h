#pragma once

#include <QAtomicInt>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

// A server on a thread of its own that accepts TCP connections on loopback and never says a
// word on them: what a database server that hangs looks like to its clients. Its connections
// close when it goes.
class SilentServer final : public QThread
{
public:
    SilentServer()
    {
        start();
        m_ready.acquire();
    }
    ~SilentServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    int connections() const { return m_connections.loadAcquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
            while (server.nextPendingConnection()) // kept open: the server owns it
                m_connections.ref();
        });
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
    QAtomicInt m_connections;
};
