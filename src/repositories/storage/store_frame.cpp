#include "repositories/storage/store_frame.h"

#include <zlib.h>

namespace store_frame {
namespace {

void appendU32(QByteArray &out, quint32 v)
{
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint32 crc(const char *data, qsizetype size)
{
    uLong sum = crc32(0L, Z_NULL, 0);
    // zlib takes uInt lengths; feed large buffers in pieces.
    while (size > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(size, 1 << 30));
        sum = crc32(sum, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return quint32(sum);
}

QByteArray build(QByteArrayView key, const QByteArrayView *value)
{
    Q_ASSERT(key.size() <= kMaxKeyLength);
    const qsizetype length = 4 + 1 + 1 + key.size() + (value ? 1 + 4 + value->size() : 0) + 4;
    QByteArray out;
    out.reserve(length);
    appendU32(out, quint32(length));
    out.append(char(kTextKey));
    out.append(char(key.size()));
    out.append(key.data(), key.size());
    if (value) {
        out.append(char(kTextValue));
        appendU32(out, quint32(value->size()));
        out.append(value->data(), value->size());
    }
    appendU32(out, crc(out.constData(), out.size()));
    return out;
}

// Reads the fields between the length and the checksum. Returns false when they do not fit the frame.
bool decodeBody(const char *body, qsizetype size, Frame &frame)
{
    if (size < 2)
        return false;
    const quint8 keyType = quint8(body[0]);
    if (keyType != kTextKey) {
        frame.understood = false; // whole-number keys are never written by this program
        return true;
    }
    const qsizetype keyLength = quint8(body[1]);
    if (2 + keyLength > size)
        return false;
    frame.key = QByteArrayView(body + 2, keyLength);
    qsizetype pos = 2 + keyLength;
    if (pos == size) {
        frame.value.reset();
        return true;
    }
    const quint8 valueType = quint8(body[pos]);
    pos += 1;
    if (valueType == kAbsentValue && pos == size) {
        frame.value.reset();
        return true;
    }
    if (valueType != kTextValue) {
        frame.understood = false;
        return true;
    }
    if (pos + 4 > size)
        return false;
    const qsizetype valueLength = readU32(body + pos);
    pos += 4;
    if (pos + valueLength != size)
        return false;
    frame.value = QByteArrayView(body + pos, valueLength);
    return true;
}

} // namespace

QByteArray encode(QByteArrayView key, QByteArrayView value) { return build(key, &value); }

QByteArray encodeDeletion(QByteArrayView key) { return build(key, nullptr); }

qsizetype parse(QByteArrayView data, const std::function<void(const Frame &)> &onFrame)
{
    const char *base = data.data();
    const qsizetype total = data.size();
    qsizetype offset = 0;
    while (offset < total) {
        if (total - offset < 4)
            return offset;
        const qsizetype length = readU32(base + offset);
        if (length < 8 || length > total - offset)
            return offset;
        if (crc(base + offset, length - 4) != readU32(base + offset + length - 4))
            return offset;
        Frame frame;
        if (!decodeBody(base + offset + 4, length - 8, frame))
            return offset;
        onFrame(frame);
        offset += length;
    }
    return offset;
}

} // namespace store_frame
