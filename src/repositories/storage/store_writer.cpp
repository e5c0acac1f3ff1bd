/*
 * Runs a store's file operations on one background thread: the public calls push an Operation onto
 * a mutex-guarded queue, and run() performs them strictly in queue order. Appends go at m_end, the
 * end of the valid frames. When an append fails, the key's newest record is kept in m_unwritten,
 * and later successful writes, flushes and the close retry all of them at once. A compaction
 * writes a separate file, renames it over the data file, then hands ValueFile a new descriptor and
 * each large value's new offset.
 */
#include "repositories/storage/store_writer.h"

#include "repositories/storage/store_frame.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcStoreWriter, "mirelo.storage.writer")

namespace {

// Positional writes leave the descriptor's own offset unused. A short write resumes where it
// stopped, and EINTR retries the same call. On false, errno still holds the failing pwrite's error
// for the caller to read.
bool writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

void syncDirectoryOf(const QString &path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// m_thread is declared last, and members are built in declaration order rather than this list's
// order, so run() starts only after every field it uses exists.
StoreWriter::StoreWriter(QString dataPath, QString compactionPath, int dataFd, qint64 endOffset,
                         std::shared_ptr<ValueFile> values, FailureListener onFailure)
    : m_dataPath(std::move(dataPath)), m_compactionPath(std::move(compactionPath)), m_fd(dataFd),
      m_end(endOffset), m_onFailure(std::move(onFailure)), m_values(std::move(values)), m_thread([this] { run(); })
{
}

// run() returns only once the queue is empty, so the join waits for every operation queued before
// destruction. The descriptor is closed after the join, when nothing can use it any more.
StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void StoreWriter::append(Record record) { enqueue(Append{std::move(record)}); }

void StoreWriter::replaceWith(std::vector<Record> records) { enqueue(Replace{std::move(records)}); }

void StoreWriter::truncate() { enqueue(Truncate{}); }

// run() finishes the promise when the Flush reaches the front of the queue, which is after every
// operation enqueued before it has run.
QFuture<void> StoreWriter::flushed()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    enqueue(Flush{std::move(promise)});
    return future;
}

void StoreWriter::enqueue(Operation op)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(op));
    }
    m_wake.notify_one();
}

void StoreWriter::run()
{
    for (;;) {
        Operation op;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                lock.unlock();
                if (!m_unwritten.isEmpty() && writeUnwritten()) // a last try: the folder may have room again
                    succeeded();
                return; // stopping, and everything queued has been written
            }
            op = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::visit(
            [this](auto &o) {
                using T = std::decay_t<decltype(o)>;
                // A Flush retries unwritten values first, but its future completes whether or not
                // that retry works.
                if constexpr (std::is_same_v<T, Append>)
                    doAppend(o.record);
                else if constexpr (std::is_same_v<T, Replace>)
                    doReplace(o.records);
                else if constexpr (std::is_same_v<T, Truncate>)
                    doTruncate();
                else {
                    // Values that could not be written get another try: the folder may have room again.
                    if (!m_unwritten.isEmpty() && writeUnwritten())
                        succeeded();
                    o.promise->finish();
                }
            },
            op);
    }
}

// When a large value cannot be read, it is logged here and every caller skips it, so that key's
// frame is left out of the write.
std::optional<QByteArray> StoreWriter::valueOf(const Record &record) const
{
    if (!record.large)
        return record.value;
    QString error;
    std::optional<QByteArray> bytes = m_values->read(record.key, *record.large, &error);
    if (!bytes)
        qCWarning(lcStoreWriter).noquote() << error << "- it is left out of" << m_dataPath;
    return bytes;
}

void StoreWriter::doAppend(const Record &record)
{
    if (m_fd < 0)
        return;
    m_unwritten.remove(record.key); // this value supersedes one that could not be written
    const std::optional<QByteArray> value = valueOf(record);
    if (!value)
        return;
    // The offset is taken before appendFrames advances m_end, so a large value is placed at its
    // frame's start: with m_end at 1000, the frame is written at 1000 and placed at 1000.
    const qint64 at = m_end;
    if (!appendFrames(store_frame::encode(record.key, *value))) {
        m_unwritten.insert(record.key, record);
        return;
    }
    if (record.large)
        m_values->placed(*record.large, at);
    // The failing flag clears only once the backlog is written too, that is, when the file has
    // caught up with memory.
    if (writeUnwritten())
        succeeded();
}

// The whole backlog goes out in one appendFrames call, so either all of it lands or none does.
// Each large value's offset is m_end plus the bytes gathered before it, and it is announced to
// ValueFile only after the write works.
bool StoreWriter::writeUnwritten()
{
    if (m_unwritten.isEmpty() || m_fd < 0)
        return true;
    QByteArray frames;
    std::vector<std::pair<LargeValuePtr, qint64>> places;
    for (auto it = m_unwritten.cbegin(); it != m_unwritten.cend(); ++it) {
        const std::optional<QByteArray> value = valueOf(*it);
        if (!value)
            continue;
        if (it->large)
            places.emplace_back(it->large, m_end + frames.size());
        frames += store_frame::encode(it.key(), *value);
    }
    if (!appendFrames(frames))
        return false;
    for (const auto &[large, at] : places)
        m_values->placed(*large, at);
    m_unwritten.clear();
    return true;
}

bool StoreWriter::appendFrames(const QByteArray &frames)
{
    if (writeAll(m_fd, frames.constData(), frames.size(), m_end)) {
        m_end += frames.size();
        return true;
    }
    // errno is saved before ftruncate can change it.
    const int error = errno;
    // A half-written frame would hide every later one at the next start: cut it off.
    if (::ftruncate(m_fd, m_end) != 0)
        qCWarning(lcStoreWriter) << "could not cut a failed write from" << m_dataPath;
    failed("write", error);
    return false;
}

void StoreWriter::failed(const char *what, int error)
{
    if (std::exchange(m_failing, true))
        return; // told already: a full disk fails every write, and one line says it
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    qCWarning(lcStoreWriter).noquote()
        << what << "failed:" << reason << "in" << m_dataPath
        << "- the values stay in memory; later failures are not logged until a "
           "write succeeds";
    if (m_onFailure)
        m_onFailure(reason);
}

void StoreWriter::succeeded()
{
    if (std::exchange(m_failing, false))
        qCInfo(lcStoreWriter) << "writing works again in" << m_dataPath;
}

void StoreWriter::doReplace(const std::vector<Record> &records)
{
    // Write the compaction file completely, then rename it over the data file: at any moment one of
    // the two holds every live key, and opening a store sorts out which one (see KeyValueStore::open).
    // Frames go out in pieces, so that large values pass through memory one at a time.
    const QByteArray compaction = QFile::encodeName(m_compactionPath);
    const int fd = ::open(compaction.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // `written` carries success across every step, and `error` keeps the first errno seen, so a
    // later step never overwrites the reason for the first failure.
    bool written = fd >= 0;
    int error = written ? 0 : errno;
    qint64 size = 0;
    std::vector<std::pair<LargeValuePtr, qint64>> places;
    QByteArray piece;
    auto writePiece = [&] {
        written = written && writeAll(fd, piece.constData(), piece.size(), size);
        if (!written && error == 0)
            error = errno;
        size += piece.size();
        piece.clear();
    };
    for (const Record &r : records) {
        if (!written)
            break;
        const std::optional<QByteArray> value = valueOf(r);
        if (!value)
            continue;
        // The frame's offset in the new file is the bytes already written plus those still pending
        // in the piece.
        if (r.large)
            places.emplace_back(r.large, size + piece.size());
        piece += store_frame::encode(r.key, *value);
        // Pieces go out once they reach 1 MiB (1 << 20 bytes), so memory holds about one piece at
        // a time.
        if (piece.size() >= (1 << 20))
            writePiece();
    }
    writePiece();
    // The file is synced before the rename, so the new content is on disk before it replaces the
    // old.
    written = written && ::fsync(fd) == 0;
    if (!written && error == 0)
        error = errno;
    if (fd >= 0)
        ::close(fd);
    if (written && ::rename(compaction.constData(), QFile::encodeName(m_dataPath).constData()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(compaction.constData());
        failed("compaction", error);
        return; // the data file is untouched and still complete
    }
    syncDirectoryOf(m_dataPath);
    const int newFd = ::open(QFile::encodeName(m_dataPath).constData(), O_RDWR | O_CLOEXEC);
    if (newFd < 0) {
        qCWarning(lcStoreWriter) << "could not reopen" << m_dataPath << "after compaction";
    }
    // ValueFile's Descriptor closes whatever it holds, so ValueFile gets a duplicate while the
    // writer keeps newFd for appends. If the reopen failed, both get -1, and from then on doAppend
    // drops every append.
    m_values->replaced(newFd >= 0 ? ::fcntl(newFd, F_DUPFD_CLOEXEC, 0) : -1, places);
    ::close(m_fd);
    m_fd = newFd;
    m_end = size;
    m_unwritten.clear(); // the new file holds every value
    succeeded();
}

void StoreWriter::doTruncate()
{
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) == 0) {
        m_end = 0;
        m_unwritten.clear();
        succeeded();
    } else {
        failed("clearing", errno);
    }
}
