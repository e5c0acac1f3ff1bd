#pragma once

#include <QByteArray>
#include <QList>

// One request as a scripted test server sees it.
struct HttpRequest {
    QByteArray target;
    QByteArray head; // the request line and header lines
    QByteArray body;
};

// Takes the first complete request (head, then a body of its Content-Length) off the front of `buffer`, which
// collects what a connection has sent so far; false while the request is still incomplete.
inline bool takeHttpRequest(QByteArray &buffer, HttpRequest &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    qsizetype length = 0;
    for (const QByteArray &header : buffer.left(headerEnd).split('\n')) {
        if (header.toLower().startsWith("content-length:"))
            length = header.mid(15).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.target = buffer.left(buffer.indexOf('\n')).split(' ').value(1);
    request.head = buffer.left(headerEnd);
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}
