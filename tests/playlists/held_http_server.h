#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A server on 127.0.0.1 that takes one request and answers it only when told to, so that a test can
// decide what happens while a request is in flight.
class HeldHttpServer : public QObject {
public:
    HeldHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket]() {
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n"))
                        m_waiting = socket;
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool hasRequest() const { return !m_waiting.isNull(); }

    void answer(const QByteArray &json)
    {
        if (!m_waiting)
            return;
        m_waiting->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
        m_waiting->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
    QPointer<QTcpSocket> m_waiting;
};
