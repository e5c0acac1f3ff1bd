#include "repositories/storage/key_value_store.h"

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

// Writes `bytes` to `path` through a temporary file, so that an earlier copy is replaced only by a
// complete one.
bool writeCopy(const QString &path, const QByteArray &bytes, QString &error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        error = systemError();
    if (fd >= 0)
        ::close(fd);
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        error = systemError();
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

} // namespace

KeyValueStore::OpenResult KeyValueStore::open(const QString &directory, const QString &name,
                                              std::function<void(const QString &reason)> onWriteFailure)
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
    const store_frame::ScanReport report = store->load(content);
    qsizetype writeFrom = content.size();

    bool rewrite = false;
    if (report.damagedBytes > 0) {
        // Nothing that did not verify is dropped before the file is kept aside as it was.
        const QString copyPath = dataPath + store_name::kDamagedCopySuffix;
        QString copyError;
        if (writeCopy(copyPath, content, copyError)) {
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
        if (::ftruncate(fd, writeFrom) != 0) {
            const QString why = systemError();
            ::close(fd);
            return fail(QStringLiteral("cannot cut off a torn tail: %1").arg(why));
        }
    }
    content = QByteArray(); // the values were copied out; free the file image now
    store->m_writer =
        std::make_unique<StoreWriter>(dataPath, compactionPath, fd, writeFrom, std::move(onWriteFailure));
    if (rewrite)
        store->rewrite();
    return OpenResult{std::move(store), {}};
}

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
    if (!QFile::exists(dataPath))
        return OpenResult{std::move(store), {}};
    const int fd = ::open(QFile::encodeName(dataPath).constData(), O_RDONLY | O_CLOEXEC);
    QByteArray content;
    if (fd < 0 || !readWholeFile(fd, content)) {
        const QString why = systemError();
        if (fd >= 0)
            ::close(fd);
        return OpenResult{nullptr, QStringLiteral("cannot read store \"%1\" (%2): %3").arg(name, dataPath, why)};
    }
    ::close(fd);
    const store_frame::ScanReport report = store->load(content);
    store->m_recovery = {report.damagedBytes, QString()};
    return OpenResult{std::move(store), {}};
}

store_frame::ScanReport KeyValueStore::load(QByteArrayView content)
{
    const store_frame::ScanReport report = store_frame::scan(content, [&](const store_frame::Frame &frame) {
        if (!frame.understood)
            return;
        const QByteArray key = frame.key.toByteArray();
        if (frame.value)
            m_entries.insert(key, Entry{frame.value->toByteArray(), m_nextOrder++});
        else
            m_entries.remove(key);
    });
    m_dead = report.frames - m_entries.size();
    return report;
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
    if (keyBytes.size() > store_frame::kMaxKeyLength || !m_writer)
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
    if (!m_writer)
        return;
    m_entries.clear();
    m_dead = 0;
    m_writer->truncate();
}

QFuture<void> KeyValueStore::flushed() { return m_writer ? m_writer->flushed() : QtFuture::makeReadyFuture(); }

void KeyValueStore::compactIfWorthIt()
{
    if (m_dead <= kDeadFramesBeforeCompaction || double(m_dead) / double(std::max<qsizetype>(1, m_entries.size())) <= kDeadToLiveRatio)
        return;
    rewrite();
}

void KeyValueStore::rewrite()
{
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
