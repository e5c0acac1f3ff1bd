#pragma once

#include "http_request_reader.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

// An HTTP server on 127.0.0.1 that answers each request the way a test scripts it, well or the way broken
// and hostile servers do: an error status, a body of the wrong shape, an answer cut off part way through
// its body, one that comes late or only when the test says, a body that drips a byte at a time or never
// ends, or no answer at all. It notes every request's target, and in `log` (shared between servers to see
// the order of attempts) its name and target.
class ScriptedHttpServer : public QObject {
public:
    enum class Mode { Answer, Silent };

    // Every member has an initializer, even an empty `{}`: GCC warns about a designated initializer that
    // leaves out a member without one.
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json"; // empty: no Content-Type header
        QByteArray body{};
        QList<QByteArray> headers{}; // further header lines, such as "Content-Encoding: gzip"
        int delayMs = 0;             // the answer starts this late
        bool silent = false;         // no answer; the connection stays open
        bool held = false;           // no answer until answerHeld()
        // >= 0: the whole length is announced, this many bytes of the body sent, then the connection closed.
        qsizetype cutAfter = -1;
        // > 0: after `body`, one byte of `fill` this often, for ever, under an announced length of 100 MB (an
        // idle time-out never runs out).
        int dripMs = 0;
        // A chunked body: `body`, then chunks of `fill` without end, as fast as the client takes them.
        bool endless = false;
        // What a dripping or endless body repeats; no newline unless the test puts one in.
        QByteArray fill = " ";
    };
    // Picks the answer from the request's target (path and query) and body.
    using Script = std::function<Answer(const QByteArray &target, const QByteArray &body)>;

    // Every request gets `status`, `contentType` and `body`, or (Silent) nothing.
    ScriptedHttpServer(QString name, QStringList *log, Mode mode = Mode::Answer, int status = 500,
                       QByteArray contentType = "text/plain", QByteArray body = "failure")
        : ScriptedHttpServer(Answer{.status = status,
                                    .contentType = std::move(contentType),
                                    .body = std::move(body),
                                    .silent = mode == Mode::Silent})
    {
        m_name = std::move(name);
        m_log = log;
    }

    explicit ScriptedHttpServer(Script script) : m_script(std::move(script))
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
    explicit ScriptedHttpServer(Answer answer)
        : ScriptedHttpServer(Script([answer](const QByteArray &, const QByteArray &) { return answer; }))
    {
    }

    // `answer` for requests whose path (the target without its query) is `path`; the script answers the rest.
    void route(const QByteArray &path, Answer answer) { m_routes.insert(path, std::move(answer)); }

    // The portal's API base on this server.
    QString base() const { return origin() + QStringLiteral("/api"); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_targets.size(); }
    // Every request's target, in order of arrival.
    QList<QByteArray> targets() const { return m_targets; }
    // Every request's head (request line and header lines), in order of arrival.
    QList<QByteArray> heads() const { return m_heads; }

    // How many requests wait for answerHeld().
    int heldCount() const
    {
        return int(std::count_if(m_held.begin(), m_held.end(), [](const auto &s) { return !s.isNull(); }));
    }
    // Answers the oldest held request that is still connected.
    void answerHeld(const Answer &answer)
    {
        while (!m_held.isEmpty()) {
            QPointer<QTcpSocket> socket = m_held.takeFirst();
            if (socket) {
                send(socket, answer);
                return;
            }
        }
    }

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
        m_heads.append(request.head);
        if (m_log)
            m_log->append(m_name + QLatin1Char(' ') + QString::fromLatin1(request.target));
        const qsizetype query = request.target.indexOf('?');
        const QByteArray path = query < 0 ? request.target : request.target.left(query);
        const auto route = m_routes.constFind(path);
        const Answer answer = route != m_routes.cend() ? *route : m_script(request.target, request.body);
        if (answer.silent)
            return;
        if (answer.held) {
            m_held.append(socket);
            return;
        }
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, socket, [socket, answer] { send(socket, answer); });
        else
            send(socket, answer);
    }

    static QByteArray chunk(const QByteArray &data)
    {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    static void send(QTcpSocket *socket, const Answer &answer)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        if (!answer.contentType.isEmpty())
            head += "Content-Type: " + answer.contentType + "\r\n";
        for (const QByteArray &header : answer.headers)
            head += header + "\r\n";
        if (answer.endless) {
            socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
            if (!answer.body.isEmpty())
                socket->write(chunk(answer.body));
            // Kept small on this side: the next chunks go out only as the client reads.
            const QByteArray piece = chunk(answer.fill.repeated(
                qMax<qsizetype>(1, (64 << 10) / qMax<qsizetype>(1, answer.fill.size()))));
            auto more = [socket, piece] {
                while (socket->bytesToWrite() < 4 * piece.size())
                    socket->write(piece);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        if (answer.dripMs > 0) {
            socket->write(head + "Content-Length: 100000000\r\n\r\n" + answer.body);
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket,
                             [socket, fill = answer.fill] { socket->write(fill.left(1)); });
            drip->start(answer.dripMs);
            return;
        }
        const QByteArray sent = answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
        socket->write(head + "Content-Length: " + QByteArray::number(answer.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + sent);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QString m_name;
    QStringList *m_log = nullptr;
    Script m_script;
    QHash<QByteArray, Answer> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_targets;
    QList<QByteArray> m_heads;
    QList<QPointer<QTcpSocket>> m_held;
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
