#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "repositories/storage/key_value_store.h"
#include "repositories/storage/store_frame.h"
#include "repositories/storage/store_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace {

struct Entry {
    QString key;
    QByteArray value;
    bool operator==(const Entry &) const = default;
};

QList<Entry> contents(const KeyValueStore &store)
{
    QList<Entry> out;
    for (const QString &key : store.keys())
        out.append({key, store.valueBytes(key)});
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A store file as it lies on disk, damaged in any way. The frame scan must stay inside the data and find
// again every frame it reported once they are written cleanly; opening the store must read what a
// read-only look saw, change nothing on that look, and leave a file that opens again to the same values
// with nothing left to repair.
int fuzzStoreFile(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray clean;
    qsizetype frames = 0;
    const auto report = store_frame::scan(bytes, [&](const store_frame::Frame &frame) {
        ++frames;
        // A frame of a kind this program does not use may carry no key at all.
        if (!frame.understood)
            return;
        FUZZ_CHECK(frame.key.data() >= bytes.data() &&
                   frame.key.data() + frame.key.size() <= bytes.data() + bytes.size());
        if (frame.value)
            FUZZ_CHECK(frame.value->data() >= bytes.data() &&
                       frame.value->data() + frame.value->size() <= bytes.data() + bytes.size());
        clean += frame.value ? store_frame::encode(frame.key, *frame.value) : store_frame::encodeDeletion(frame.key);
    });
    FUZZ_CHECK(report.frames == frames);
    FUZZ_CHECK(report.end >= 0 && report.end <= bytes.size());
    FUZZ_CHECK(report.damagedBytes >= 0 && report.tornBytes >= 0);
    FUZZ_CHECK(report.damagedBytes + report.tornBytes <= bytes.size());

    const auto rescan = store_frame::scan(clean, [](const store_frame::Frame &) {});
    FUZZ_CHECK(rescan.damagedBytes == 0 && rescan.tornBytes == 0);
    FUZZ_CHECK(rescan.end == clean.size());

    // Large inputs are for the scan alone: the store's own files are small here.
    if (size > 64 * 1024)
        return 0;
    // In memory where there is one: opening a damaged store rewrites and syncs it.
    static QTemporaryDir folder((QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                          : QDir::tempPath()) +
                                QStringLiteral("/mirelo-fuzz-store-XXXXXX"));
    FUZZ_CHECK(folder.isValid());
    QDir dir(folder.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    const QString name = QStringLiteral("fuzz");
    const QString path = dir.filePath(store_name::fileBaseName(name) + store_name::kDataExtension);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
    }

    QList<Entry> looked;
    {
        const auto readOnly = KeyValueStore::openReadOnly(folder.path(), name);
        FUZZ_CHECK(readOnly.store);
        looked = contents(*readOnly.store);
    }
    FUZZ_CHECK(fileBytes(path) == bytes);

    QList<Entry> opened;
    {
        const auto store = KeyValueStore::open(folder.path(), name);
        FUZZ_CHECK(store.store);
        opened = contents(*store.store);
    }
    FUZZ_CHECK(opened == looked);
    {
        const auto again = KeyValueStore::open(folder.path(), name);
        FUZZ_CHECK(again.store);
        FUZZ_CHECK(again.store->recovery().damagedBytes == 0);
        FUZZ_CHECK(contents(*again.store) == opened);
    }
    return 0;
}
