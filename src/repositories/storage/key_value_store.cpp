#include "repositories/storage/key_value_store.h"

#include "repositories/storage/store_frame.h"
#include "repositories/storage/store_name.h"
#include "repositories/storage/store_writer.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compaction starts when more than this many frames are dead and they outnumber the live keys by the ratio.
constexpr qsizetype kDeadFramesBeforeCompaction = 60;
constexpr double kDeadToLiveRatio = 0.15;

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool readWholeFile(int fd, QByteArray &out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    out.resize(qsizetype(st.st_size));
    qint64 done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(st.st_size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Takes the store's lock file. Another process holding it makes the open fail; a lock file deleted by
// its previous owner between our open() and flock() is retried, so two owners can never coexist.
int acquireLock(const QByteArray &lockPath, QString &error)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("cannot create lock file: %1").arg(systemError());
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK ? QStringLiteral("the store is in use by another process")
                                         : QStringLiteral("cannot lock the store: %1").arg(systemError());
            ::close(fd);
            return -1;
        }
        struct stat held {}, onDisk {};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.constData(), &onDisk) == 0 && held.st_ino == onDisk.st_ino &&
            held.st_dev == onDisk.st_dev)
            return fd;
        ::close(fd);
    }
    error = QStringLiteral("the store's lock file keeps changing");
    return -1;
}

} // namespace

KeyValueStore::OpenResult KeyValueStore::open(const QString &directory, const QString &name)
{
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

    const int fd = ::open(QFile::encodeName(dataPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QByteArray content;
    if (fd < 0 || !readWholeFile(fd, content)) {
        const QString why = systemError();
        if (fd >= 0)
            ::close(fd);
        ::close(lockFd);
        ::unlink(QFile::encodeName(lockPath).constData());
        return fail(why);
    }

    std::shared_ptr<KeyValueStore> store(new KeyValueStore);
    store->m_name = lowerName;
    store->m_dataPath = dataPath;
    store->m_lockPath = lockPath;
    store->m_lockFd = lockFd;
    qsizetype frames = 0;
    const qsizetype validLength = store_frame::parse(content, [&](const store_frame::Frame &frame) {
        ++frames;
        if (!frame.understood)
            return;
        const QByteArray key = frame.key.toByteArray();
        if (frame.value)
            store->m_entries.insert(key, Entry{frame.value->toByteArray(), store->m_nextOrder++});
        else
            store->m_entries.remove(key);
    });
    store->m_dead = frames - store->m_entries.size();
    const qsizetype fileSize = content.size();
    content = QByteArray(); // the values were copied out; free the file image now

    if (validLength < fileSize) {
        // A torn or corrupt tail: keep every frame before it and continue writing there.
        if (::ftruncate(fd, validLength) != 0) {
            const QString why = systemError();
            ::close(fd);
            return fail(QStringLiteral("cannot cut off a damaged tail: %1").arg(why));
        }
    }
    store->m_writer = std::make_unique<StoreWriter>(dataPath, compactionPath, fd, validLength);
    return OpenResult{std::move(store), {}};
}

KeyValueStore::~KeyValueStore()
{
    m_writer.reset(); // drains the queue
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

bool KeyValueStore::contains(const QString &key) const { return m_entries.contains(key.toUtf8()); }

QString KeyValueStore::value(const QString &key) const
{
    const auto it = m_entries.constFind(key.toUtf8());
    return it == m_entries.cend() ? QString() : QString::fromUtf8(it->value);
}

QStringList KeyValueStore::keys() const
{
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

QByteArray KeyValueStore::valueBytes(const QString &key) const
{
    const auto it = m_entries.constFind(key.toUtf8());
    return it == m_entries.cend() ? QByteArray() : it->value;
}

bool KeyValueStore::put(const QString &key, const QString &value) { return putBytes(key, value.toUtf8()); }

bool KeyValueStore::putBytes(const QString &key, QByteArray valueBytes)
{
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > store_frame::kMaxKeyLength)
        return false;
    m_writer->append({keyBytes, valueBytes});
    auto it = m_entries.find(keyBytes);
    if (it != m_entries.end()) {
        ++m_dead;
        it->value = std::move(valueBytes);
        it->order = m_nextOrder++;
    } else {
        m_entries.insert(keyBytes, Entry{std::move(valueBytes), m_nextOrder++});
    }
    compactIfWorthIt();
    return true;
}

void KeyValueStore::clear()
{
    m_entries.clear();
    m_dead = 0;
    m_writer->truncate();
}

QFuture<void> KeyValueStore::flushed() { return m_writer->flushed(); }

void KeyValueStore::compactIfWorthIt()
{
    if (m_dead <= kDeadFramesBeforeCompaction || double(m_dead) / double(std::max<qsizetype>(1, m_entries.size())) <= kDeadToLiveRatio)
        return;
    std::vector<std::pair<quint64, StoreWriter::Record>> ordered;
    ordered.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        ordered.push_back({it->order, {it.key(), it->value}});
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<StoreWriter::Record> records;
    records.reserve(ordered.size());
    for (auto &[order, record] : ordered)
        records.push_back(std::move(record));
    m_writer->replaceWith(std::move(records));
    m_dead = 0;
}
