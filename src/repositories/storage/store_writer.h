#pragma once

#include "repositories/storage/value_file.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

// Performs a store's file operations in order on a thread of its own, so that a caller that saves a
// value never waits for the disk, nor for building its frame (a saved catalogue is tens of megabytes).
class StoreWriter {
public:
    // Called on the writer's thread when a write fails after the writes before it succeeded (a full or
    // unwritable data folder fails every write: it is told once, and again only after a write has worked).
    using FailureListener = std::function<void(const QString &reason)>;

    // Takes over `dataFd`, positioned at `endOffset` (the end of the valid frames). Large values are
    // placed in `values` as their frames are written.
    StoreWriter(QString dataPath, QString compactionPath, int dataFd, qint64 endOffset,
                std::shared_ptr<ValueFile> values, FailureListener onFailure = {});
    ~StoreWriter(); // finishes every queued operation, then closes the file

    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    struct Record {
        QByteArray key;
        QByteArray value;    // a small value
        LargeValuePtr large; // or a large one, read from memory or the file when its frame is written
    };

    // The values are shared, not copied: the store keeps its own copy unchanged.
    void append(Record record);
    void replaceWith(std::vector<Record> records); // compaction: the whole new content, in file order
    void truncate();
    QFuture<void> flushed(); // completes when every operation queued before it has run

private:
    struct Append { Record record; };
    struct Replace { std::vector<Record> records; };
    struct Truncate {};
    struct Flush { std::shared_ptr<QPromise<void>> promise; };
    using Operation = std::variant<Append, Replace, Truncate, Flush>;

    void enqueue(Operation op);
    void run();
    void doAppend(const Record &record);
    void doReplace(const std::vector<Record> &records);
    void doTruncate();
    // Appends at the end of the valid frames; a failed write is cut off again and told.
    bool appendFrames(const QByteArray &frames);
    // The bytes of a record's value; nullopt (told) when a large value can no longer be read.
    std::optional<QByteArray> valueOf(const Record &record) const;
    bool writeUnwritten();
    void failed(const char *what, int error);
    void succeeded();

    const QString m_dataPath;
    const QString m_compactionPath;
    int m_fd;
    qint64 m_end;
    const FailureListener m_onFailure;
    bool m_failing = false; // the last operation failed; used on the writer's thread only
    // The latest value of each key whose write failed, written with the next write that works (or at a
    // flush or the close), so that the file catches up with memory once the folder has room again.
    QHash<QByteArray, Record> m_unwritten;
    const std::shared_ptr<ValueFile> m_values;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Operation> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
