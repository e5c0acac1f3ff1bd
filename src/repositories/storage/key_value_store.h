#pragma once

#include "repositories/storage/store_frame.h"
#include "repositories/storage/stored_value_source.h"
#include "repositories/storage/value_file.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class StoreWriter;

// One open store: every key in memory, backed by an append-only file of frames (store_frame.h) that a
// lock file reserves for this process while the store is open. Small values are kept in memory; a large
// one only until its frame is in the file, which it is then read from whenever it is asked for.
class KeyValueStore {
public:
    // Values longer than this are read from the file on demand.
    static constexpr qsizetype kLargeValue = 64 * 1024;

    struct OpenResult {
        std::shared_ptr<KeyValueStore> store;
        QString error; // set when store is null
    };

    // What opening found wrong in the file. A torn tail (a last write cut short) is cut off without a
    // word; damage (a frame that is complete but does not verify) costs the values in that frame: the
    // file is first copied aside to `damagedCopyPath`, then rewritten from the values that were read.
    struct Recovery {
        qsizetype damagedBytes = 0;
        QString damagedCopyPath; // empty when the copy could not be made: the file was then left as it was
    };

    // Opens (creating when missing) the store `name` in `directory`: finishes or discards an interrupted
    // compaction, takes the lock, reads the frames, cuts off a torn tail and repairs damage (see Recovery).
    // `onWriteFailure` is called on the store's writer thread (see StoreWriter::FailureListener).
    static OpenResult open(const QString &directory, const QString &name,
                           std::function<void(const QString &reason)> onWriteFailure = {});
    // Reads the store without taking its lock or changing any file (a missing file reads as empty);
    // put() and clear() refuse on it.
    static OpenResult openReadOnly(const QString &directory, const QString &name);

    ~KeyValueStore(); // waits for pending writes, releases the lock and deletes the lock file

    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    QString name() const { return m_name; }
    QString dataFilePath() const { return m_dataPath; }
    const Recovery &recovery() const { return m_recovery; }
    bool isReadOnly() const { return !m_writer; }

    bool contains(const QString &key) const;
    // "" when absent, or when a large value can no longer be read from the file (changed or cut short
    // under the store): `error` then says why, and so does the log.
    QString value(const QString &key, QString *error = nullptr) const;
    QByteArray valueBytes(const QString &key, QString *error = nullptr) const; // the stored UTF-8
    // The value to read on another thread (see StoredValueSource); empty when absent.
    StoredValueSource valueSource(const QString &key) const;
    // Whether the value is held in memory now (small, or large and not yet in the file).
    bool isInMemory(const QString &key) const;
    QStringList keys() const;                 // in file order
    qsizetype size() const { return m_entries.size(); }

    // Visible to value() at once; the frame reaches the file later, without the caller waiting.
    // Returns false (and changes nothing) for a key longer than a frame can hold, or on a read-only store.
    bool put(const QString &key, const QString &value);
    bool putBytes(const QString &key, QByteArray utf8Value);
    void clear();

    QFuture<void> flushed(); // completes when every earlier change is in the file

    qsizetype deadFrames() const { return m_dead; }

private:
    struct Entry {
        QByteArray value;    // a small value
        LargeValuePtr large; // or a large one
        quint64 order;       // position of the key's latest frame; compaction keeps file order
    };

    KeyValueStore() = default;
    void compactIfWorthIt();
    void rewrite(); // the latest frame of every live key, in file order, replaces the file
    // Sets the values from the file, read in pieces; gives what the reading found.
    store_frame::ScanReport load(int fd);

    QString m_name;
    QString m_dataPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QHash<QByteArray, Entry> m_entries;
    quint64 m_nextOrder = 0;
    qsizetype m_dead = 0;
    Recovery m_recovery;
    std::shared_ptr<ValueFile> m_values;
    std::unique_ptr<StoreWriter> m_writer; // null when read-only
};
