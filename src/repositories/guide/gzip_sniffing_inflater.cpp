/*
 * Hands a byte stream to a sink, inflating it with zlib when its first two bytes are the gzip
 * magic, and passing it through untouched otherwise. feed() holds up to one byte in m_head until
 * the mode is known, then replays it ahead of the new bytes through pass(). inflateSome() inflates
 * into one fixed 256 KiB buffer and gives each filled part to the sink, counting inflated bytes
 * against the cap. The first error is kept, and feed() and finish() return false from then on.
 */
#include "gzip_sniffing_inflater.h"

#include <zlib.h>

namespace {
constexpr qsizetype kOutChunk = 256 * 1024;
}

GzipSniffingInflater::GzipSniffingInflater(Sink sink, qint64 maxOutput)
    : m_sink(std::move(sink)), m_maxOutput(maxOutput)
{
}

GzipSniffingInflater::~GzipSniffingInflater()
{
    // m_zlib is reset when inflateInit2 fails, so inflateEnd runs only on a stream that was
    // started.
    if (m_zlib)
        inflateEnd(m_zlib.get());
}

bool GzipSniffingInflater::failWith(const QString &error)
{
    // The first failure's message is kept; later ones, caused by it, are dropped.
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool GzipSniffingInflater::feed(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    m_input += bytes.size();
    if (m_mode == Mode::Unknown) {
        // With fewer than two bytes in all, the mode cannot be chosen yet; they wait in m_head.
        if (m_head.size() + bytes.size() < 2) {
            m_head.append(bytes.data(), bytes.size());
            return true;
        }
        // The head plus just enough of the new piece to make two bytes; the piece itself is passed
        // whole afterwards, so no byte is sent twice.
        QByteArray first =
            m_head + bytes.first(std::min<qsizetype>(bytes.size(), 2 - m_head.size())).toByteArray();
        const bool gzip = uchar(first[0]) == 0x1f && uchar(first[1]) == 0x8b;
        m_mode = gzip ? Mode::Gzip : Mode::Plain;
        if (gzip) {
            m_zlib = std::make_unique<z_stream_s>();
            *m_zlib = z_stream_s{};
            // 15 + 32: a zlib or gzip header, read from the stream.
            if (inflateInit2(m_zlib.get(), 15 + 32) != Z_OK) {
                m_zlib.reset();
                return failWith(QStringLiteral("cannot start inflating"));
            }
            m_out.resize(kOutChunk);
        }
        // The head goes out before the piece, so the sink sees the bytes in their order.
        const QByteArray head = m_head;
        m_head.clear();
        if (!head.isEmpty() && !pass(head))
            return false;
    }
    return pass(bytes);
}

bool GzipSniffingInflater::pass(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (m_mode == Mode::Plain) {
        m_output += bytes.size();
        return m_sink(bytes) || failWith(QStringLiteral("stopped"));
    }
    return inflateSome(bytes);
}

bool GzipSniffingInflater::inflateSome(QByteArrayView bytes)
{
    z_stream_s &z = *m_zlib;
    // zlib takes input through a non-const pointer but only reads it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    while (z.avail_in > 0) {
        if (m_streamEnded) {
            // Concatenated gzip members are one stream; anything else after the end is not.
            if (inflateReset(&z) != Z_OK)
                return failWith(QStringLiteral("the compressed data is damaged"));
            m_streamEnded = false;
        }
        z.next_out = reinterpret_cast<Bytef *>(m_out.data());
        z.avail_out = uInt(m_out.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR means no progress this round, which is not damage; the check on the produced
        // count below ends the loop.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return failWith(QStringLiteral("the compressed data is damaged"));
        const qsizetype produced = m_out.size() - qsizetype(z.avail_out);
        m_output += produced;
        // The over-large part is not given to the sink; with the default 16 << 30 cap the message
        // reads "16 GiB".
        if (m_output > m_maxOutput)
            return failWith(QStringLiteral("the guide inflates to more than %1 GiB").arg(m_maxOutput >> 30));
        if (produced > 0 && !m_sink(QByteArrayView(m_out.constData(), produced)))
            return failWith(QStringLiteral("stopped"));
        if (status == Z_STREAM_END)
            m_streamEnded = true;
        else if (status == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}

bool GzipSniffingInflater::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (m_mode == Mode::Unknown) {
        m_mode = Mode::Plain;
        const QByteArray head = m_head;
        m_head.clear();
        return pass(head);
    }
    // A gzip stream that never reached Z_STREAM_END was cut short; an empty input, or a single
    // byte, ends up as plain.
    if (m_mode == Mode::Gzip && !m_streamEnded)
        return failWith(QStringLiteral("the compressed data ends part way"));
    return true;
}
