#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

// Performs a store's file operations in order on a thread of its own, so that a caller that saves a
// value never waits for the disk.
class StoreWriter {
public:
    // Takes over `dataFd`, positioned at `endOffset` (the end of the valid frames).
    StoreWriter(QString dataPath, QString compactionPath, int dataFd, qint64 endOffset);
    ~StoreWriter(); // finishes every queued operation, then closes the file

    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    void append(QByteArray frames);
    void replaceWith(QByteArray frames); // compaction: the whole new content of the data file
    void truncate();
    QFuture<void> flushed(); // completes when every operation queued before it has run

private:
    struct Append { QByteArray frames; };
    struct Replace { QByteArray frames; };
    struct Truncate {};
    struct Flush { std::shared_ptr<QPromise<void>> promise; };
    using Operation = std::variant<Append, Replace, Truncate, Flush>;

    void enqueue(Operation op);
    void run();
    void doAppend(const QByteArray &frames);
    void doReplace(const QByteArray &frames);
    void doTruncate();

    const QString m_dataPath;
    const QString m_compactionPath;
    int m_fd;
    qint64 m_end;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Operation> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
