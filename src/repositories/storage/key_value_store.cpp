/*
 * Opens, reads and updates a key/value store kept as an append-only file of frames, reserved for
 * one process by a lock file. open takes the lock, settles an interrupted compaction and loads
 * every frame into m_entries, where a later frame of a key replaces an earlier one and a frame
 * without a value removes the key. It then trims a torn tail, or copies a damaged file aside and
 * rewrites it. Reads come from memory, or from the data file through the shared ValueFile for
 * large values. Writes update memory at once and queue frames on StoreWriter; superseded frames
 * are counted in m_dead, and enough of them trigger a rewrite of the live entries.
 */
#include "repositories/storage/key_value_store.h"

#include "repositories/storage/store_file_scan.h"
#include "repositories/storage/store_frame.h"
#include "repositories/storage/store_name.h"
#include "repositories/storage/store_writer.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStore, "mirelo.storage.store")

namespace {

// Compaction starts when more than this many frames are dead and they outnumber the live keys by the ratio.
constexpr qsizetype kDeadFramesBeforeCompaction = 60;
// E.g. 61 dead frames against 400 live keys give 0.1525, above the ratio, so compaction runs; 61
// against 500 (0.122) do not, nor does any count of 60 or fewer.
constexpr double kDeadToLiveRatio = 0.15;

// Reads errno, so it must be called before any other call can change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// -1 when fstat fails; open treats a negative size as a failure.
qint64 fileSize(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Takes the store's lock file. Another process holding it makes the open fail; a lock file deleted by
// its previous owner between our open() and flock() is retried, so two owners can never coexist.
int acquireLock(const QByteArray &lockPath, QString &error)
{
    // At most five tries, so a lock file that keeps being replaced cannot loop forever.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("cannot create lock file: %1").arg(systemError());
            return -1;
        }
        // Non-blocking: a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK ? QStringLiteral("the store is in use by another process")
                                         : QStringLiteral("cannot lock the store: %1").arg(systemError());
            ::close(fd);
            return -1;
        }
        struct stat held {}, onDisk {};
        // The lock counts only if the path still names the file that was locked; a previous owner
        // may have unlinked it after our open, leaving a lock no one else would see.
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.constData(), &onDisk) == 0 && held.st_ino == onDisk.st_ino &&
            held.st_dev == onDisk.st_dev)
            return fd;
        ::close(fd);
    }
    error = QStringLiteral("the store's lock file keeps changing");
    return -1;
}

// Copies the file `fd` reads to `path` through a temporary file, so that an earlier copy is replaced only
// by a complete one.
bool writeCopy(const QString &path, int fd, QString &error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    // A failed open leaves ok false, so no copying happens and only the error and the cleanup run.
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    // Copies in 1 MiB pieces read with pread at explicit offsets, so the file position of fd is
    // left where it was.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 offset = 0; ok;) {
        const ssize_t got = ::pread(fd, piece.data(), size_t(piece.size()), offset);
        // An interrupted read is retried at the same offset; a read of zero bytes ends the copy at
        // the end of the file.
        if (got < 0 && errno == EINTR)
            continue;
        ok = got >= 0;
        if (got <= 0)
            break;
        // write may take fewer bytes than asked, so the loop resumes where it stopped; a zero-byte
        // write counts as a failure.
        for (qsizetype done = 0; ok && done < got;) {
            const ssize_t n = ::write(out, piece.constData() + done, size_t(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? n : 0;
        }
        offset += got;
    }
    // The copy is synced before the rename, so the final name is only given to data already on
    // disk.
    ok = ok && ::fsync(out) == 0;
    if (!ok)
        error = systemError();
    if (out >= 0)
        ::close(out);
    // rename replaces any earlier copy in one step.
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        error = systemError();
        ok = false;
    }
    // A failed copy removes the temporary file, leaving any earlier copy in place.
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

} // namespace

KeyValueStore::OpenResult KeyValueStore::open(const QString &directory, const QString &name,
                                              std::function<void(const QString &reason)> onWriteFailure)
{
    // Names are lowered before the file names are built, so "Foo" and "foo" open the same files.
    const QString lowerName = name.toLower();
    const QString base = QDir(directory).filePath(store_name::fileBaseName(lowerName));
    const QString dataPath = base + store_name::kDataExtension;
    const QString compactionPath = base + store_name::kCompactionExtension;
    const QString lockPath = base + store_name::kLockExtension;
    auto fail = [&](const QString &why) {
        return OpenResult{nullptr, QStringLiteral("cannot open store \"%1\" (%2): %3").arg(name, dataPath, why)};
    };

    if (!QDir().mkpath(directory))
        return fail(QStringLiteral("cannot create the folder"));

    QString lockError;
    const int lockFd = acquireLock(QFile::encodeName(lockPath), lockError);
    if (lockFd < 0)
        return fail(lockError); // another process owns the files: touch nothing

    // An interrupted compaction: while the data file exists it is complete, so the half-written copy
    // goes; without it, the rename had begun and the copy is the store.
    const bool hasData = QFile::exists(dataPath);
    if (QFile::exists(compactionPath)) {
        if (hasData)
            QFile::remove(compactionPath);
        else
            QFile::rename(compactionPath, dataPath);
    }

    // Created when missing, so a new store starts as an empty file.
    const int fd = ::open(QFile::encodeName(dataPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A second descriptor for ValueFile's reads, while fd goes to the writer.
    const int readFd = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    const qint64 size = readFd >= 0 ? fileSize(fd) : -1;
    // Any failure here closes whatever was opened, releases the lock and deletes the lock file
    // before reporting.
    if (size < 0) {
        const QString why = systemError();
        if (fd >= 0)
            ::close(fd);
        if (readFd >= 0)
            ::close(readFd);
        ::close(lockFd);
        ::unlink(QFile::encodeName(lockPath).constData());
        return fail(why);
    }

    // Built with new because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<KeyValueStore> store(new KeyValueStore);
    store->m_name = lowerName;
    store->m_dataPath = dataPath;
    store->m_lockPath = lockPath;
    store->m_lockFd = lockFd;
    store->m_values = std::make_shared<ValueFile>(readFd);
    const store_frame::ScanReport report = store->load(fd);
    qint64 writeFrom = size;

    bool rewrite = false;
    if (report.damagedBytes > 0) {
        // Nothing that did not verify is dropped before the file is kept aside as it was.
        const QString copyPath = dataPath + store_name::kDamagedCopySuffix;
        QString copyError;
        if (writeCopy(copyPath, fd, copyError)) {
            store->m_recovery = {report.damagedBytes, copyPath};
            rewrite = true;
        } else {
            // Left as it is, damage and all: later reads skip it again, and appending after it is safe.
            store->m_recovery = {report.damagedBytes, QString()};
            qCWarning(lcStore).noquote() << "cannot keep a copy of the damaged store" << dataPath << ":"
                                         << copyError;
        }
    } else if (report.tornBytes > 0) {
        // A write cut short: nothing in it was ever complete, so it goes without a copy.
        writeFrom = report.end;
        // New frames then go where the last complete frame ended, e.g. a 1000-byte file whose
        // complete frames end at 940 is cut to 940.
        if (::ftruncate(fd, writeFrom) != 0) {
            const QString why = systemError();
            ::close(fd);
            // Returning drops the store, whose destructor releases the lock taken above.
            return fail(QStringLiteral("cannot cut off a torn tail: %1").arg(why));
        }
    }
    // The writer shares m_values with the store, so a large value queued by put can be found by
    // reads while it is written.
    store->m_writer = std::make_unique<StoreWriter>(dataPath, compactionPath, fd, writeFrom, store->m_values,
                                                    std::move(onWriteFailure));
    // Only after the copy succeeded: the live entries replace the damaged file, queued before any
    // put can be.
    if (rewrite)
        store->rewrite();
    return OpenResult{std::move(store), {}};
}

// Takes no lock, so another process may change the files while they are read; a large value can
// then fail to read, which value() reports.
KeyValueStore::OpenResult KeyValueStore::openReadOnly(const QString &directory, const QString &name)
{
    const QString lowerName = name.toLower();
    const QString base = QDir(directory).filePath(store_name::fileBaseName(lowerName));
    QString dataPath = base + store_name::kDataExtension;
    // The same choice as open() makes for an interrupted compaction, without making it.
    if (!QFile::exists(dataPath) && QFile::exists(base + store_name::kCompactionExtension))
        dataPath = base + store_name::kCompactionExtension;
    std::shared_ptr<KeyValueStore> store(new KeyValueStore);
    store->m_name = lowerName;
    store->m_dataPath = dataPath;
    // A missing store reads as empty, backed by no descriptor (-1), and no file is created.
    if (!QFile::exists(dataPath)) {
        store->m_values = std::make_shared<ValueFile>(-1);
        return OpenResult{std::move(store), {}};
    }
    const int fd = ::open(QFile::encodeName(dataPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OpenResult{nullptr,
                          QStringLiteral("cannot read store \"%1\" (%2): %3").arg(name, dataPath, systemError())};
    store->m_values = std::make_shared<ValueFile>(fd); // large values are read from it later
    const store_frame::ScanReport report = store->load(fd);
    // A read-only open never copies or rewrites, so damage is reported without a copy path.
    store->m_recovery = {report.damagedBytes, QString()};
    return OpenResult{std::move(store), {}};
}

store_frame::ScanReport KeyValueStore::load(int fd)
{
    QFile file;
    // DontCloseHandle leaves fd open for the caller, which keeps using it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const store_frame::ScanReport report =
        store_frame::scanFile(file, [&](const store_frame::Frame &frame, qint64 valueOffset) {
            // A frame not understood changes no entry.
            if (!frame.understood)
                return;
            const QByteArray key = frame.key.toByteArray();
            // A frame without a value removes its key.
            if (!frame.value) {
                m_entries.remove(key);
            } else if (frame.value->size() > kLargeValue) {
                // Steps back from the value's offset to the start of its frame, past the header
                // and key that precede the value.
                const qint64 frameOffset = valueOffset - (store_frame::kOverhead - 4 + key.size());
                // Each loaded frame takes the next order, so a key rewritten later moves to its
                // latest position in file order.
                m_entries.insert(key, Entry{{}, ValueFile::inFile(frameOffset, frame.value->size()), m_nextOrder++});
            } else {
                m_entries.insert(key, Entry{frame.value->toByteArray(), {}, m_nextOrder++});
            }
        });
    // Every frame that is not the latest of a live key is dead, removals included, e.g. 10 frames
    // leaving 7 keys give 3.
    m_dead = report.frames - m_entries.size();
    return report;
}

KeyValueStore::~KeyValueStore()
{
    m_writer.reset(); // drains the queue
    // Only a writable store holds the lock. The file is unlinked while still locked, so a process
    // that opened it meanwhile finds the inode changed and retries.
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

// Keys are matched on their UTF-8 bytes.
bool KeyValueStore::contains(const QString &key) const { return m_entries.contains(key.toUtf8()); }

QString KeyValueStore::value(const QString &key, QString *error) const
{
    return QString::fromUtf8(valueBytes(key, error));
}

QStringList KeyValueStore::keys() const
{
    // QHash keeps no order, so keys are sorted by the order of their latest frame.
    std::vector<std::pair<quint64, QByteArray>> ordered;
    ordered.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ordered.emplace_back(it->order, it.key());
    std::sort(ordered.begin(), ordered.end());
    QStringList out;
    out.reserve(qsizetype(ordered.size()));
    for (const auto &[order, key] : ordered)
        out.append(QString::fromUtf8(key));
    return out;
}

QByteArray KeyValueStore::valueBytes(const QString &key, QString *error) const
{
    const QByteArray keyBytes = key.toUtf8();
    const auto it = m_entries.constFind(keyBytes);
    if (it == m_entries.cend())
        return {};
    // A small value comes from memory without touching the file.
    if (!it->large)
        return it->value;
    QString why;
    // A large value is read through ValueFile; on failure the reason is logged and the result is
    // empty, like an absent key except for `error`.
    std::optional<QByteArray> bytes = m_values->read(keyBytes, *it->large, &why);
    if (bytes)
        return *std::move(bytes);
    qCWarning(lcStore).noquote() << m_dataPath << ":" << why;
    if (error)
        *error = why;
    return {};
}

StoredValueSource KeyValueStore::valueSource(const QString &key) const
{
    const QByteArray keyBytes = key.toUtf8();
    const auto it = m_entries.constFind(keyBytes);
    if (it == m_entries.cend())
        return {};
    if (!it->large)
        return StoredValueSource::inMemory(it->value);
    // A negative frame offset means the value is still only in memory; its bytes are handed over
    // instead of a place in the file.
    ValueFile::Place place = m_values->locate(*it->large);
    if (place.frameOffset < 0)
        return StoredValueSource::inMemory(std::move(place.bytes));
    return StoredValueSource::inFile(m_dataPath, keyBytes, place.frameOffset, place.length, place.device,
                                     place.inode);
}

bool KeyValueStore::isInMemory(const QString &key) const
{
    const auto it = m_entries.constFind(key.toUtf8());
    return it != m_entries.cend() && (!it->large || m_values->isInMemory(*it->large));
}

bool KeyValueStore::put(const QString &key, const QString &value) { return putBytes(key, value.toUtf8()); }

bool KeyValueStore::putBytes(const QString &key, QByteArray valueBytes)
{
    const QByteArray keyBytes = key.toUtf8();
    // Key length is checked in UTF-8 bytes, not characters; a read-only store has no writer and
    // refuses.
    if (keyBytes.size() > store_frame::kMaxKeyLength || !m_writer)
        return false;
    // Every put takes a fresh order, so an overwritten key moves to the end of keys().
    Entry entry{{}, {}, m_nextOrder++};
    if (valueBytes.size() > kLargeValue)
        entry.large = ValueFile::inMemory(std::move(valueBytes)); // until the writer has put it in the file
    else
        entry.value = std::move(valueBytes);
    // Queued before the map changes; both happen before returning, so value() sees the new value
    // at once.
    m_writer->append({keyBytes, entry.value, entry.large});
    auto it = m_entries.find(keyBytes);
    if (it != m_entries.end()) {
        // Replacing a key makes its earlier frame dead.
        ++m_dead;
        *it = std::move(entry);
    } else {
        m_entries.insert(keyBytes, std::move(entry));
    }
    // Checked after every put, so compaction follows as soon as a put crosses both thresholds.
    compactIfWorthIt();
    return true;
}

void KeyValueStore::clear()
{
    if (!m_writer)
        return;
    m_entries.clear();
    m_dead = 0;
    m_writer->truncate();
}

QFuture<void> KeyValueStore::flushed() { return m_writer ? m_writer->flushed() : QtFuture::makeReadyFuture(); }

void KeyValueStore::compactIfWorthIt()
{
    // Dividing by at least one keeps an empty store from dividing by zero.
    if (m_dead <= kDeadFramesBeforeCompaction || double(m_dead) / double(std::max<qsizetype>(1, m_entries.size())) <= kDeadToLiveRatio)
        return;
    rewrite();
}

void KeyValueStore::rewrite()
{
    std::vector<std::pair<quint64, StoreWriter::Record>> ordered;
    ordered.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ordered.push_back({it->order, {it.key(), it->value, it->large}});
    // Sorted by order, so the rewritten file keeps keys in the order keys() reports.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<StoreWriter::Record> records;
    records.reserve(ordered.size());
    for (auto &[order, record] : ordered)
        records.push_back(std::move(record));
    m_writer->replaceWith(std::move(records));
    // The rewritten file holds only live frames, so nothing is dead once it is queued.
    m_dead = 0;
}
