/*
 * Runs a local TCP server that waits only for the blank line ending each request's headers and
 * then misbehaves in one of three set ways. It can send nothing, promise a long body and add one
 * space per timer tick, or send a small gzip body that inflates to a very large one. Partial
 * headers are kept per socket until complete. The count of complete requests lets tests check how
 * many attempts a client made.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

// A server on 127.0.0.1 that answers every request the way a hostile or broken provider would.
class HostileHttpServer : public QObject {
public:
    enum class Mode {
        Silent,  // takes the request and never answers
        Trickle, // answers one byte every `interval`, for ever
        GzipBomb // a gzip body of some 64 kB that inflates to 64 MiB of zeros
    };

    explicit HostileHttpServer(Mode mode, int intervalMs = 50) : m_mode(mode)
    {
        if (mode == Mode::GzipBomb)
            m_bomb = gzipOfZeros(64 << 20); // made before any request, so that it answers at once
        // Port 0 lets the system pick a free port; base() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        m_trickle.setInterval(intervalMs);
        // One timer feeds every trickling socket at once, one space each per tick.
        connect(&m_trickle, &QTimer::timeout, this, [this] {
            for (QTcpSocket *socket : std::as_const(m_answering))
                socket->write(" ");
        });
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Parenting to the server deletes the sockets along with it.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                // Removing the socket here stops the timer from writing to a connection the client
                // has closed.
                connect(socket, &QTcpSocket::disconnected, this,
                        [this, socket] { m_answering.removeAll(socket); });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Only a complete header block counts as a request and any request body is ignored;
        // clearing the buffer lets a second request on the same connection be counted too.
        if (!buffer.contains("\r\n\r\n"))
            return;
        buffer.clear();
        ++m_requests;
        switch (m_mode) {
        case Mode::Silent:
            break;
        case Mode::Trickle:
            // The response promises 100000000 bytes and opens a JSON array, so a client waiting
            // for the whole body never gets it.
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n[");
            m_answering.append(socket);
            m_trickle.start();
            break;
        case Mode::GzipBomb: {
            const QByteArray &body = m_bomb;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            break;
        }
        }
    }

    static QByteArray gzipOfZeros(qsizetype size)
    {
        z_stream z{};
        // windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of a zlib
        // wrapper, which is what Content-Encoding: gzip requires.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(1 << 20, '\0');
        QByteArray out;
        char chunk[1 << 16];
        // The same 1 MiB block of zeros is fed again and again; for 64 MiB that is 64 passes, the
        // last one with Z_FINISH.
        for (qsizetype done = 0; done < size; done += zeros.size()) {
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            z.avail_in = uInt(zeros.size());
            const int flush = done + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
            // deflate is called until it leaves room in the 64 KiB chunk, which means it has
            // written all the output it can for this input.
            do {
                z.next_out = reinterpret_cast<Bytef *>(chunk);
                z.avail_out = sizeof chunk;
                deflate(&z, flush);
                out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        return out;
    }

    Mode m_mode;
    QTcpServer m_server;
    QTimer m_trickle;
    // Sockets that were sent the trickle header and get one more space on every tick.
    QList<QTcpSocket *> m_answering;
    // Header bytes received so far on each socket, kept until the blank line arrives.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QByteArray m_bomb;
    int m_requests = 0;
};
