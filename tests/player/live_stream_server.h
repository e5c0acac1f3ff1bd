#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

// A live MPEG-TS source on 127.0.0.1, on its own thread: it sends the stream at its real rate (one second
// ahead), with no length, like an IPTV server. Every connection joins at the live point, so a reconnect
// continues where the broadcast is now. It can break off once, go silent, or die.
class LiveStreamServer : public QThread {
public:
    struct Plan {
        int dropAtMs = -1;      // live time at which every open connection is cut once
        int outageMs = 0;       // after the cut, connections are refused for this long
        int silentAfterMs = -1; // each connection goes silent (but stays open) this long after it began
    };

    LiveStreamServer(QByteArray media, double mediaSeconds, Plan plan)
        : m_media(std::move(media)), m_rate(m_media.size() / mediaSeconds), m_plan(plan)
    {
    }

    ~LiveStreamServer() override
    {
        quit();
        wait();
    }

    bool listen()
    {
        start();
        m_ready.acquire();
        return m_port > 0;
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/live/stream.ts").arg(m_port); }
    int requests() const { return m_requests.load(); }

    // The server dies: it stops listening and cuts every connection.
    void shutDown()
    {
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                m_server->close();
                for (const Connection &c : std::as_const(m_connections))
                    if (c.socket)
                        c.socket->abort();
                m_connections.clear();
            },
            Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        QTcpServer server;
        m_server = &server;
        m_port = server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { accept(); });
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, &server, [this] { send(); });
        pace.start(40);
        m_ready.release();
        exec();
        m_connections.clear();
        m_server = nullptr;
    }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray request;
        bool streaming = false;
        qint64 offset = 0;
        QElapsedTimer since;
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
            if (m_plan.dropAtMs >= 0 && now >= m_plan.dropAtMs && now < m_plan.dropAtMs + m_plan.outageMs) {
                socket->abort();
                continue;
            }
            m_connections.append(Connection{socket, {}, false, 0, {}});
        }
    }

    void send()
    {
        qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
        const bool cut = m_plan.dropAtMs >= 0 && !m_dropped && now >= m_plan.dropAtMs;
        if (cut)
            m_dropped = true;
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            Connection &c = *it;
            if (!c.socket || cut) {
                if (c.socket)
                    c.socket->abort();
                it = m_connections.erase(it);
                continue;
            }
            if (!c.streaming) {
                c.request += c.socket->readAll();
                if (c.request.contains("\r\n\r\n")) {
                    // The broadcast starts with the first viewer, who therefore gets it from its beginning.
                    if (!m_clock.isValid())
                        m_clock.start();
                    now = m_clock.elapsed();
                    ++m_requests;
                    c.streaming = true;
                    c.since.start();
                    c.offset = qint64(now / 1000.0 * m_rate) / 188 * 188;
                    c.socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
                }
            }
            if (c.streaming && (m_plan.silentAfterMs < 0 || c.since.elapsed() < m_plan.silentAfterMs)) {
                const qint64 target =
                    std::min<qint64>(m_media.size(), qint64((now / 1000.0 + 1.0) * m_rate) / 188 * 188);
                if (target > c.offset) {
                    c.socket->write(m_media.constData() + c.offset, target - c.offset);
                    c.offset = target;
                }
                if (c.offset >= m_media.size()) {
                    c.socket->disconnectFromHost();
                    it = m_connections.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }

    const QByteArray m_media;
    const double m_rate; // bytes a second
    const Plan m_plan;
    QTcpServer *m_server = nullptr;
    QSemaphore m_ready;
    std::atomic<int> m_port{0};
    std::atomic<int> m_requests{0};
    QElapsedTimer m_clock; // live time, from the first connection
    bool m_dropped = false;
    QList<Connection> m_connections;
};
