#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// One record of a store file. All integers are little-endian:
//   u32 frame length (whole frame, this field and the checksum included)
//   u8  key type (1 = text)      u8 key length      key bytes
//   u8  value type (4 = text)    u32 value length   value bytes   (absent in a deleting frame)
//   u32 CRC-32 (zlib) over every byte before it
namespace store_frame {

constexpr quint8 kTextKey = 1;
constexpr quint8 kTextValue = 4;
constexpr quint8 kAbsentValue = 0;
constexpr qsizetype kMaxKeyLength = 255;
// The bytes of a value frame that are neither key nor value.
constexpr qsizetype kOverhead = 4 + 1 + 1 + 1 + 4 + 4;

QByteArray encode(QByteArrayView key, QByteArrayView value);
QByteArray encodeDeletion(QByteArrayView key);

struct Frame {
    QByteArrayView key;
    std::optional<QByteArrayView> value; // nullopt: the frame deletes the key
    bool understood = true;              // false: a sound frame of a kind this program does not use
};

// What reading a store file found.
struct ScanReport {
    qsizetype end = 0;          // offset just after the last sound frame
    qsizetype frames = 0;       // sound frames read
    qsizetype damagedBytes = 0; // bytes that are not a sound frame nor a torn tail: a bit flip, an overwrite
    qsizetype tornBytes = 0;    // an incomplete last frame (a write cut short), or zeros after the last frame
};

// Calls `onFrame` for each sound frame of `data`, in order. A frame that does not verify does not end the
// reading: the frames after it are found by looking for the next position that starts a plausible frame
// of this program's kinds (text key, text or no value) whose checksum verifies, so a damaged frame costs
// only the values in it.
ScanReport scan(QByteArrayView data, const std::function<void(const Frame &)> &onFrame);

} // namespace store_frame
