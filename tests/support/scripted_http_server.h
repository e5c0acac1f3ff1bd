#pragma once

#include "http_request_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 that answers every request the same way, or never, and notes each
// request's path in `log` (shared between servers to see the order of attempts).
class ScriptedHttpServer : public QObject {
public:
    enum class Mode { Answer, Silent };

    ScriptedHttpServer(QString name, QStringList *log, Mode mode = Mode::Answer, int status = 500,
                       QByteArray contentType = "text/plain", QByteArray body = "failure")
        : m_name(std::move(name)), m_log(log), m_mode(mode), m_status(status),
          m_contentType(std::move(contentType)), m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onData(socket); });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        HttpRequest request;
        if (!takeHttpRequest(buffer, request))
            return;
        const QByteArray &path = request.target;
        buffer.clear();
        ++m_requests;
        if (m_log)
            m_log->append(m_name + QLatin1Char(' ') + QString::fromLatin1(path));
        if (m_mode == Mode::Silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Scripted\r\nContent-Type: " +
                      m_contentType + "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                      "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QString m_name;
    QStringList *m_log;
    Mode m_mode;
    int m_status;
    QByteArray m_contentType;
    QByteArray m_body;
    int m_requests = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// An API base where nothing listens: the connection is refused.
inline QString refusedBase()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}
