#include "repositories/storage/key_value_stores.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

Q_LOGGING_CATEGORY(lcStores, "mirelo.storage.stores")

QCoro::Task<std::shared_ptr<KeyValueStore>> KeyValueStores::open(QString name, QString *error)
{
    const QString key = name.toLower();
    if (auto open = m_open.value(key))
        co_return open;
    // g++ 12 destroys the captures of a lambda written inside a co_await expression twice.
    const QString directory = m_directory;
    auto note = writeFailureNote();
    QFuture<KeyValueStore::OpenResult> reading =
        QtConcurrent::run([directory, name, note] { return KeyValueStore::open(directory, name, note); });
    co_await qCoro(reading).waitForFinished();
    // Taken out of the future: a copy left in it would keep the store, and its lock, until the worker
    // thread lets go of the future, after the caller may already have closed the store.
    KeyValueStore::OpenResult result = reading.takeResult();
    // Another open of the same name may have finished while this one read the file.
    if (auto open = m_open.value(key))
        co_return open;
    if (!result.store) {
        if (error)
            *error = result.error;
        co_return std::shared_ptr<KeyValueStore>();
    }
    co_return keep(std::move(result.store));
}

std::shared_ptr<KeyValueStore> KeyValueStores::openNow(const QString &name, QString *error)
{
    const QString key = name.toLower();
    if (auto open = m_open.value(key))
        return open;
    KeyValueStore::OpenResult result = KeyValueStore::open(m_directory, name, writeFailureNote());
    if (!result.store) {
        if (error)
            *error = result.error;
        return nullptr;
    }
    return keep(std::move(result.store));
}

std::shared_ptr<KeyValueStore> KeyValueStores::keep(std::shared_ptr<KeyValueStore> store)
{
    m_open.insert(store->name(), store);
    const KeyValueStore::Recovery &recovery = store->recovery();
    if (recovery.damagedBytes > 0) {
        const Recovered note{store->name(), recovery.damagedBytes, recovery.damagedCopyPath};
        m_recovered.append(note);
        if (note.damagedCopyPath.isEmpty())
            qCWarning(lcStores).noquote() << QStringLiteral("the store %1 is damaged (%2 bytes); the damaged records "
                                                            "are skipped")
                                                 .arg(note.name)
                                                 .arg(note.damagedBytes);
        else
            qCWarning(lcStores).noquote() << QStringLiteral("the store %1 was damaged (%2 bytes) and has been "
                                                            "repaired; the damaged file was kept as %3")
                                                 .arg(note.name)
                                                 .arg(note.damagedBytes)
                                                 .arg(note.damagedCopyPath);
        if (m_recoveredListener)
            m_recoveredListener(note);
    }
    return store;
}

std::function<void(const QString &)> KeyValueStores::writeFailureNote() const
{
    return [failures = std::weak_ptr<WriteFailures>(m_writeFailures)](const QString &) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // no event loop to take the note (the process is ending)
        QMetaObject::invokeMethod(
            app,
            [failures] {
                const auto shared = failures.lock();
                if (!shared || std::exchange(shared->failed, true))
                    return;
                if (shared->listener)
                    shared->listener();
            },
            Qt::QueuedConnection);
    };
}

void KeyValueStores::close(const QString &name)
{
    const QString key = name.toLower();
    const auto it = m_open.constFind(key);
    if (it != m_open.cend() && it->use_count() == 1)
        m_open.remove(key);
}
