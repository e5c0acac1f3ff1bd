#include "repositories/storage/store_frame.h"

#include <zlib.h>

#include <algorithm>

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

namespace {

// Whether the bytes at `at` can start a frame this program writes, judged by the fields alone: a text
// key, then either nothing (a deletion) or a text value whose length makes up the frame length exactly.
// Cheap enough to try at every byte of a damaged stretch; the checksum is computed only when it holds.
bool plausibleFrame(const char *at, qsizetype remaining)
{
    if (remaining < 10)
        return false;
    const qsizetype length = readU32(at);
    if (length < 10 || length > remaining || quint8(at[4]) != kTextKey)
        return false;
    const qsizetype keyEnd = 6 + quint8(at[5]);
    if (keyEnd + 4 == length)
        return true; // deletion
    if (keyEnd + 5 == length)
        return quint8(at[keyEnd]) == kAbsentValue;
    if (keyEnd + 9 > length || quint8(at[keyEnd]) != kTextValue)
        return false;
    return keyEnd + 5 + qsizetype(readU32(at + keyEnd + 1)) + 4 == length;
}

bool checksumHolds(const char *at, qsizetype length) { return crc(at, length - 4) == readU32(at + length - 4); }

// Whether the bytes from `at` to the end are the beginning of a frame whose write was cut short: every
// field that is present agrees with the others, and the frame runs past the end.
bool tornFrame(const char *at, qsizetype remaining)
{
    if (remaining < 4)
        return true;
    const qsizetype length = readU32(at);
    if (length < 10 || length <= remaining)
        return false;
    if (remaining > 4 && quint8(at[4]) != kTextKey)
        return false;
    if (remaining <= 6)
        return true;
    const qsizetype keyEnd = 6 + quint8(at[5]);
    if (keyEnd + 4 == length || keyEnd + 5 == length)
        return true; // a deletion, cut short
    if (remaining <= keyEnd)
        return true;
    if (quint8(at[keyEnd]) != kTextValue)
        return false;
    if (remaining < keyEnd + 5)
        return true;
    return keyEnd + 5 + qsizetype(readU32(at + keyEnd + 1)) + 4 == length;
}

bool allZero(const char *at, qsizetype size)
{
    return std::all_of(at, at + size, [](char c) { return c == 0; });
}

} // namespace

ScanReport scan(QByteArrayView data, const std::function<void(const Frame &)> &onFrame)
{
    const char *base = data.data();
    const qsizetype total = data.size();
    ScanReport report;
    qsizetype offset = 0;
    while (offset < total) {
        const qsizetype remaining = total - offset;
        if (remaining >= 8) {
            const qsizetype length = readU32(base + offset);
            Frame frame;
            if (length >= 8 && length <= remaining && checksumHolds(base + offset, length) &&
                decodeBody(base + offset + 4, length - 8, frame)) {
                onFrame(frame);
                ++report.frames;
                offset += length;
                report.end = offset;
                continue;
            }
        }
        qsizetype next = offset + 1;
        while (next < total) {
            if (plausibleFrame(base + next, total - next)) {
                const qsizetype length = readU32(base + next);
                if (checksumHolds(base + next, length))
                    break;
            }
            ++next;
        }
        if (next < total) {
            report.damagedBytes += next - offset;
            offset = next;
            continue;
        }
        if (tornFrame(base + offset, remaining) || allZero(base + offset, remaining))
            report.tornBytes += remaining;
        else
            report.damagedBytes += remaining;
        break;
    }
    return report;
}

} // namespace store_frame
