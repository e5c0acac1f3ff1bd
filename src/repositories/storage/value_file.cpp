/*
 * Tracks where each large value lives, either in memory or as a frame in the data file, and reads
 * it back checked against the frame's layout and CRC-32. The writer calls placed() after appending
 * a frame and replaced() after a compaction, while readers call read() or locate() on any thread.
 * One mutex guards every LargeValue's fields and the current descriptor. The descriptor is held
 * through a shared_ptr, so a read that copied it keeps the old file open while replaced() swaps in
 * a new one.
 */
#include "repositories/storage/value_file.h"

#include "repositories/storage/store_frame.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Owns one descriptor and closes it when the last shared_ptr to it is released, that is, once no
// read still uses that file.
struct ValueFile::Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Reads exactly `size` bytes at `offset`; gives the bytes read (fewer at the end of the file), -1 on error.
qint64 readAt(int fd, char *out, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

quint32 readU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// crc32 takes its lengths as uInt, so long buffers are fed in chunks of at most 2^30 bytes, each
// chunk continuing the running sum.
uLong crcOver(uLong sum, const char *data, qint64 size)
{
    while (size > 0) { // zlib takes uInt lengths
        const uInt chunk = uInt(std::min<qint64>(size, 1 << 30));
        sum = crc32(sum, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return sum;
}

} // namespace

ValueFile::ValueFile(int readFd) : m_file(std::make_shared<Descriptor>(readFd)) {}

ValueFile::~ValueFile() = default;

LargeValuePtr ValueFile::inMemory(QByteArray bytes)
{
    auto value = std::make_shared<LargeValue>();
    value->length = bytes.size();
    value->bytes = std::move(bytes);
    return value;
}

LargeValuePtr ValueFile::inFile(qint64 frameOffset, qsizetype length)
{
    auto value = std::make_shared<LargeValue>();
    value->frameOffset = frameOffset;
    value->length = length;
    return value;
}

bool ValueFile::isInMemory(const LargeValue &value) const
{
    std::lock_guard lock(m_mutex);
    return value.frameOffset < 0;
}

std::optional<QByteArray> readValueFrame(int fd, qint64 offset, QByteArrayView key, qsizetype length,
                                         QString &why)
{
    // The header holds the frame size, key type, key length, key, value type and value length,
    // each checked below. The whole frame is the header, the value and the 4-byte checksum that
    // follows it.
    const qint64 headerSize = store_frame::kOverhead - 4 + key.size();
    const qint64 frameSize = headerSize + length + 4;
    QByteArray header(headerSize, Qt::Uninitialized);
    QByteArray bytes(length, Qt::Uninitialized);
    char checksum[4];
    const qint64 gotHeader = readAt(fd, header.data(), headerSize, offset);
    // Each later read runs only if the one before was complete. A short or failed read leaves the
    // rest at 0, so the checks below report the first problem.
    const qint64 gotValue = gotHeader == headerSize ? readAt(fd, bytes.data(), length, offset + headerSize) : 0;
    const qint64 gotChecksum = gotValue == length ? readAt(fd, checksum, 4, offset + headerSize + length) : 0;
    if (gotHeader < 0 || gotValue < 0 || gotChecksum < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (gotHeader < headerSize || gotValue < length || gotChecksum < 4) {
        why = QStringLiteral("the file was cut short under the program");
        return std::nullopt;
    }
    const char *h = header.constData();
    const bool sameFrame = readU32(h) == quint32(frameSize) && quint8(h[4]) == store_frame::kTextKey &&
                           quint8(h[5]) == key.size() && std::memcmp(h + 6, key.data(), size_t(key.size())) == 0 &&
                           quint8(h[6 + key.size()]) == store_frame::kTextValue &&
                           readU32(h + 7 + key.size()) == quint32(length);
    // The CRC covers the header and the value but not the stored checksum. Any mismatch in layout
    // or sum is reported as a changed file and is never returned as the value.
    const uLong sum = crcOver(crcOver(crc32(0L, Z_NULL, 0), h, headerSize), bytes.constData(), length);
    if (!sameFrame || quint32(sum) != readU32(checksum)) {
        why = QStringLiteral("the file was changed under the program");
        return std::nullopt;
    }
    return bytes;
}

// The offset, the length and the descriptor's shared_ptr are copied under the lock, so the read
// itself runs unlocked and a concurrent replaced() cannot close the file beneath it.
std::optional<QByteArray> ValueFile::read(QByteArrayView key, const LargeValue &value, QString *error) const
{
    std::shared_ptr<const Descriptor> file;
    qint64 offset = 0;
    qsizetype length = 0;
    {
        std::lock_guard lock(m_mutex);
        if (value.frameOffset < 0)
            return value.bytes;
        file = m_file; // keeps the descriptor open should a compaction replace it meanwhile
        offset = value.frameOffset;
        length = value.length;
    }
    QString why = QStringLiteral("the file is not open");
    std::optional<QByteArray> bytes;
    if (file && file->fd >= 0)
        bytes = readValueFrame(file->fd, offset, key, length, why);
    if (!bytes && error)
        *error = QStringLiteral("the value of \"%1\" cannot be read from the store file: %2")
                     .arg(QString::fromUtf8(key), why);
    return bytes;
}

// Device and inode stay 0 when no file is open or fstat fails, and StoredValueSource then refuses
// to read from that place.
ValueFile::Place ValueFile::locate(const LargeValue &value) const
{
    std::lock_guard lock(m_mutex);
    Place place;
    if (value.frameOffset < 0) {
        place.bytes = value.bytes;
        return place;
    }
    place.frameOffset = value.frameOffset;
    place.length = value.length;
    struct stat st {};
    if (m_file && m_file->fd >= 0 && ::fstat(m_file->fd, &st) == 0) {
        place.device = quint64(st.st_dev);
        place.inode = quint64(st.st_ino);
    }
    return place;
}

void ValueFile::placed(LargeValue &value, qint64 frameOffset)
{
    std::lock_guard lock(m_mutex);
    value.frameOffset = frameOffset;
    value.bytes = QByteArray();
}

// The new Descriptor is built before locking. Assigning m_file drops this object's hold on the old
// file, which closes once every read still holding it finishes. Offsets and bytes change under the
// same lock, so a reader sees either the old file with the old offsets or the new file with the
// new ones.
void ValueFile::replaced(int readFd, const std::vector<std::pair<LargeValuePtr, qint64>> &places)
{
    auto file = std::make_shared<const Descriptor>(readFd);
    std::lock_guard lock(m_mutex);
    m_file = std::move(file);
    for (const auto &[value, offset] : places) {
        value->frameOffset = offset;
        value->bytes = QByteArray();
    }
}
