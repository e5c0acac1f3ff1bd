#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

struct z_stream_s;

// Passes a byte stream on in pieces, inflating it on the way when it is gzip. Whether it is gzip is read
// from its first two bytes, not from a name or a header. Memory stays bounded whatever the stream's size.
class GzipSniffingInflater {
public:
    using Sink = std::function<bool(QByteArrayView)>; // false stops the stream

    // `maxOutput`: more inflated bytes than this are refused (a small file that inflates without end).
    explicit GzipSniffingInflater(Sink sink, qint64 maxOutput = qint64(16) << 30);
    ~GzipSniffingInflater();

    // False once the stream is broken, too large, or the sink said stop; error() says which.
    bool feed(QByteArrayView bytes);
    // The end of the input: false when a gzip stream stopped part way.
    bool finish();

    bool isGzip() const { return m_mode == Mode::Gzip; }
    qint64 inputBytes() const { return m_input; }
    qint64 outputBytes() const { return m_output; }
    const QString &error() const { return m_error; }

private:
    enum class Mode { Unknown, Plain, Gzip };
    bool pass(QByteArrayView bytes);
    bool inflateSome(QByteArrayView bytes);
    bool failWith(const QString &error);

    Sink m_sink;
    qint64 m_maxOutput;
    Mode m_mode = Mode::Unknown;
    QByteArray m_head; // the first byte, while the second has not come
    std::unique_ptr<z_stream_s> m_zlib;
    bool m_streamEnded = false;
    QByteArray m_out;
    qint64 m_input = 0;
    qint64 m_output = 0;
    QString m_error;
};
