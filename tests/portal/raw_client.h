#pragma once

#include "wait.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <chrono>

// HTTP over a TCP connection of its own from a source address of its choosing (127.0.0.x stand for
// distinct clients), written byte for byte as the test says: for requests no well-behaved client sends.
class RawClient {
public:
    explicit RawClient(const QString &source = QStringLiteral("127.0.0.1"))
    {
        m_socket.bind(QHostAddress(source));
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        const auto ended = [this] {
            if (m_socket.isOpen())
                m_received += m_socket.readAll();
            m_closed = true;
        };
        QObject::connect(&m_socket, &QTcpSocket::disconnected, ended);
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, ended);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connectTo(int port)
    {
        m_socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(port));
        return m_socket.waitForConnected(10000);
    }

    void send(const QByteArray &bytes)
    {
        if (m_socket.state() == QAbstractSocket::ConnectedState) {
            m_socket.write(bytes);
            m_socket.flush();
        }
    }

    // Sends `piece` again and again until `limit` bytes, an answer or the end of the connection. Gives the
    // bytes that went out.
    qint64 upload(const QByteArray &piece, qint64 limit)
    {
        qint64 sent = 0;
        while (sent < limit && !m_closed && m_received.isEmpty() &&
               m_socket.state() == QAbstractSocket::ConnectedState) {
            m_socket.write(piece);
            sent += piece.size();
            if (!m_socket.waitForBytesWritten(10000))
                break;
        }
        return sent - m_socket.bytesToWrite();
    }

    // The whole answer: the server closes the connection after it (requests say "Connection: close").
    [[nodiscard]] bool waitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return waitUntil([this] { return m_closed; }, timeout);
    }

    bool closed() const { return m_closed; }
    bool answered() const { return m_received.contains("\r\n\r\n"); }
    int status() const { return m_received.startsWith("HTTP/1.") ? m_received.mid(9, 3).toInt() : 0; }
    QByteArray body() const { return m_received.mid(m_received.indexOf("\r\n\r\n") + 4); }
    QByteArray header(const QByteArray &name) const
    {
        const QByteArray head = m_received.left(m_received.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// One request from `source` with "Connection: close"; the client holds the answer once the server closed.
inline std::unique_ptr<RawClient> rawRequest(int port, const QString &source, const QByteArray &method,
                                             const QByteArray &path, const QByteArray &body = {},
                                             const QByteArray &headers = {})
{
    auto client = std::make_unique<RawClient>(source);
    if (!client->connectTo(port))
        return client;
    QByteArray request =
        method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    client->send(request + "\r\n" + body);
    (void)client->waitForClose();
    return client;
}
