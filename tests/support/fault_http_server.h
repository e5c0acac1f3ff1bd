#pragma once

#include "http_request_reader.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// An HTTP server on 127.0.0.1 that fails the way real servers do, request by request: an error status, a
// body of the wrong shape, an answer cut off part way through its body, an answer that comes too late, or
// none at all. `script` picks the answer from the request's target (path and query) and body.
class FaultHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        qsizetype cutAfter = -1; // >= 0: the whole length is announced, this many bytes sent, then the close
        int delayMs = 0;         // the answer starts this late
        bool silent = false;     // no answer; the connection stays open
    };
    using Script = std::function<Answer(const QByteArray &target, const QByteArray &body)>;

    explicit FaultHttpServer(Script script) : m_script(std::move(script))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    // The same answer to every request.
    explicit FaultHttpServer(Answer answer)
        : FaultHttpServer(Script([answer](const QByteArray &, const QByteArray &) { return answer; }))
    {
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Every request's target, in order of arrival.
    QList<QByteArray> targets() const { return m_targets; }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        HttpRequest request;
        if (!takeHttpRequest(buffer, request))
            return;
        m_buffers.remove(socket);
        m_targets.append(request.target);
        const Answer answer = m_script(request.target, request.body);
        if (answer.silent)
            return;
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, answer] {
            if (!guarded)
                return;
            const QByteArray sent = answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
            guarded->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                           " Fault\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " +
                           QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + sent);
            guarded->disconnectFromHost();
        };
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, socket, send);
        else
            send();
    }

    Script m_script;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_targets;
};
