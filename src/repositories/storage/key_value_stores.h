#pragma once

#include "repositories/storage/key_value_store.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The open stores of the process, by lower-cased name, all in one default folder.
// Opening a store that is already open yields the open one.
class KeyValueStores {
public:
    void init(const QString &defaultDirectory) { m_directory = defaultDirectory; }
    QString directory() const { return m_directory; }

    // Reads the file on a worker thread. Gives null and sets `error` when the store cannot be opened.
    QCoro::Task<std::shared_ptr<KeyValueStore>> open(QString name, QString *error = nullptr);
    std::shared_ptr<KeyValueStore> openNow(const QString &name, QString *error = nullptr);

    std::shared_ptr<KeyValueStore> find(const QString &name) const { return m_open.value(name.toLower()); }
    // Forgets the store, which closes once nobody holds it (after its pending writes). A store someone
    // still holds stays registered, so that opening it again yields that same store, never a second
    // one on the same file.
    void close(const QString &name);

    // A store that was found damaged when it was opened, and repaired.
    struct Recovered {
        QString name;
        qsizetype damagedBytes = 0;
        QString damagedCopyPath; // empty: no copy could be made and the file was left as it was
    };
    // Every such store of this run, in order; each is also logged as it is opened.
    QList<Recovered> recovered() const { return m_recovered; }
    // Called for each store found damaged from now on.
    void onRecovered(std::function<void(const Recovered &)> listener) { m_recoveredListener = std::move(listener); }

    // True once a write to any store of this run has failed (a full or unwritable data folder). The values
    // stay readable in memory; the file keeps every value written before the failure.
    bool writeFailed() const { return m_writeFailures->failed; }
    // Called once, on the main thread, when the first write of the run fails (not when one already has).
    void onWriteFailed(std::function<void()> listener) { m_writeFailures->listener = std::move(listener); }

private:
    struct WriteFailures {
        bool failed = false;
        std::function<void()> listener;
    };

    std::shared_ptr<KeyValueStore> keep(std::shared_ptr<KeyValueStore> store);
    // What a store's writer calls from its thread: the note is taken on the main thread.
    std::function<void(const QString &)> writeFailureNote() const;

    QString m_directory;
    QHash<QString, std::shared_ptr<KeyValueStore>> m_open;
    QList<Recovered> m_recovered;
    std::function<void(const Recovered &)> m_recoveredListener;
    // Shared with the notes queued from writer threads, which may run after this object is gone.
    std::shared_ptr<WriteFailures> m_writeFailures = std::make_shared<WriteFailures>();
};
