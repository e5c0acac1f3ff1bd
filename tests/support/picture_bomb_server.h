#pragma once

#include "http_request_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Pictures as a hostile provider serves them, on 127.0.0.1, by path:
//   /ok.png       a small picture (64 x 64)
//   /endless.png  a chunked body that never ends, sent as fast as it is taken
//   /slow.png     one byte every 100 ms of a declared 1 MB
//   /huge.png     a small file that declares 6000 x 6000 pixels
//   /page.png     an HTML page answered with 200
// It counts the bytes sent on each path and whether the client has closed the connection.
class PictureBombServer : public QObject {
public:
    struct Path {
        int requests = 0;
        qint64 bytesSent = 0;
        bool open = false; // a connection for it is still open
    };

    PictureBombServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_trickle.setInterval(100);
        connect(&m_trickle, &QTimer::timeout, this, [this] {
            for (QTcpSocket *socket : std::as_const(m_slow))
                send(socket, "x");
        });
        m_trickle.start();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedEndless(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_slow.removeAll(socket);
                    m_endless.removeAll(socket);
                    if (m_pathOf.contains(socket))
                        m_paths[m_pathOf.take(socket)].open = false;
                    socket->deleteLater();
                });
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    Path path(const QByteArray &path) const { return m_paths.value(path); }

    static QByteArray png(QImage image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        HttpRequest request;
        if (!takeHttpRequest(buffer, request))
            return;
        const QByteArray path = request.target.split('?').first(); // a query only tells requests apart
        Path &counts = m_paths[path];
        ++counts.requests;
        counts.open = true;
        m_pathOf.insert(socket, path);
        if (path == "/ok.png") {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::red);
            answer(socket, "image/png", png(image));
        } else if (path == "/huge.png") {
            QImage image(6000, 6000, QImage::Format_Mono);
            image.fill(0);
            answer(socket, "image/png", png(image));
        } else if (path == "/page.png") {
            answer(socket, "text/html", "<html><body>Not here</body></html>");
        } else if (path == "/endless.png") {
            send(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
            m_endless.append(socket);
            feedEndless(socket);
        } else if (path == "/slow.png") {
            send(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000000\r\n\r\n\x89PNG");
            m_slow.append(socket);
        } else {
            answer(socket, "text/plain", "missing", 404);
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &type, const QByteArray &body, int status = 200)
    {
        send(socket, "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // Keeps about 1 MiB queued on an endless connection, in chunks of 64 KiB.
    void feedEndless(QTcpSocket *socket)
    {
        if (!m_endless.contains(socket))
            return;
        static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, '\x7f') + "\r\n";
        while (socket->bytesToWrite() < (1 << 20))
            send(socket, chunk);
    }

    void send(QTcpSocket *socket, const QByteArray &bytes)
    {
        socket->write(bytes);
        m_paths[m_pathOf.value(socket)].bytesSent += bytes.size();
    }

    QTcpServer m_server;
    QTimer m_trickle;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, QByteArray> m_pathOf;
    QHash<QByteArray, Path> m_paths;
    QList<QTcpSocket *> m_slow;
    QList<QTcpSocket *> m_endless;
};
