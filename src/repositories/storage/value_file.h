#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A value too large to keep in memory once its frame is in the data file (a saved catalogue runs to tens
// of megabytes): until the frame is written it holds the bytes, afterwards only where the frame starts.
// Its fields are read and changed under the ValueFile's lock.
struct LargeValue {
    QByteArray bytes;        // until the frame is in the file
    qint64 frameOffset = -1; // where the frame starts in the data file, once it is there
    qsizetype length = 0;    // byte length of the value
};
using LargeValuePtr = std::shared_ptr<LargeValue>;

// Reads the frame of `key` whose value of `length` bytes starts at `offset` in `fd`, checked against the
// key, the lengths and the checksum; nullopt with the reason in `why` when the file no longer holds it.
std::optional<QByteArray> readValueFrame(int fd, qint64 offset, QByteArrayView key, qsizetype length,
                                         QString &why);

// The store's data file as the source of its large values, shared by the store (which reads them, on any
// thread) and its writer (which places them and replaces the file when it compacts).
class ValueFile {
public:
    explicit ValueFile(int readFd); // takes the descriptor over; -1: no file yet
    ~ValueFile();

    ValueFile(const ValueFile &) = delete;
    ValueFile &operator=(const ValueFile &) = delete;

    static LargeValuePtr inMemory(QByteArray bytes);
    static LargeValuePtr inFile(qint64 frameOffset, qsizetype length);

    // The value's bytes: from memory until its frame is written, afterwards from the file, checked against
    // the frame's key, lengths and checksum. A file changed or cut short under the store gives nullopt and
    // says why in `error`, never another value.
    std::optional<QByteArray> read(QByteArrayView key, const LargeValue &value, QString *error = nullptr) const;
    bool isInMemory(const LargeValue &value) const;

    // Where the value can be read from without this object: its bytes while it is in memory, otherwise
    // its frame's place in the file that is open now, and that file's identity (device 0 when unknown).
    struct Place {
        QByteArray bytes;
        qint64 frameOffset = -1;
        qsizetype length = 0;
        quint64 device = 0;
        quint64 inode = 0;
    };
    Place locate(const LargeValue &value) const;

    // The writer wrote the value's frame at `frameOffset`: its bytes are dropped.
    void placed(LargeValue &value, qint64 frameOffset);
    // The writer replaced the data file (compaction): `readFd` reads the new one, where each value now lies
    // at the offset beside it. A read already under way finishes on the old file.
    void replaced(int readFd, const std::vector<std::pair<LargeValuePtr, qint64>> &places);

private:
    struct Descriptor;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Descriptor> m_file;
};
