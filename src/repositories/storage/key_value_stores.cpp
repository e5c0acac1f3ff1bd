#include "repositories/storage/key_value_stores.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QCoro::Task<std::shared_ptr<KeyValueStore>> KeyValueStores::open(QString name, QString *error)
{
    const QString key = name.toLower();
    if (auto open = m_open.value(key))
        co_return open;
    // g++ 12 destroys the captures of a lambda written inside a co_await expression twice.
    const QString directory = m_directory;
    QFuture<KeyValueStore::OpenResult> reading =
        QtConcurrent::run([directory, name] { return KeyValueStore::open(directory, name); });
    KeyValueStore::OpenResult result = co_await reading;
    // Another open of the same name may have finished while this one read the file.
    if (auto open = m_open.value(key))
        co_return open;
    if (!result.store) {
        if (error)
            *error = result.error;
        co_return std::shared_ptr<KeyValueStore>();
    }
    m_open.insert(key, result.store);
    co_return result.store;
}

std::shared_ptr<KeyValueStore> KeyValueStores::openNow(const QString &name, QString *error)
{
    const QString key = name.toLower();
    if (auto open = m_open.value(key))
        return open;
    KeyValueStore::OpenResult result = KeyValueStore::open(m_directory, name);
    if (!result.store) {
        if (error)
            *error = result.error;
        return nullptr;
    }
    m_open.insert(key, result.store);
    return result.store;
}

void KeyValueStores::close(const QString &name) { m_open.remove(name.toLower()); }
