/*
 * Serves two stores opened through the shared KeyValueStores: the core store, opened by
 * initCoreStorage() once the protector has its key, and the selected playlist's store, opened by
 * initDataStroage(). Every read and write goes through readValue() and writeValue() (or their byte
 * forms), which encrypt and decrypt the keys that isProtectedKey() names and leave the others as
 * they are. Failures are reported through m_lastError and the log rather than thrown. The getters
 * and setters dereference the hive pointers, so the matching init call must have succeeded first.
 */
#include "repositories/storage/storage_repository.h"

#include "models/mark_codec.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"

#include <QCoroFuture>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorage, "mirelo.storage")

StorageRepository::StorageRepository(KeyValueStores &stores, std::unique_ptr<ValueProtector> protector)
    : m_stores(stores), m_protector(std::move(protector)), m_marks(std::make_unique<UserMarks>(*this))
{
}

StorageRepository::~StorageRepository() = default;

QCoro::Task<bool> StorageRepository::initCoreStorage()
{
    // Without the key the core store is not opened at all, and m_coreHive stays as it was.
    if (!co_await m_protector->loadKey()) {
        m_lastError = QStringLiteral("cannot obtain the key that protects stored secrets");
        co_return false;
    }
    QString error;
    const QString name = store_keys::coreStore;
    // The error is empty on success, so a successful open also clears any earlier lastError().
    m_coreHive = co_await m_stores.open(name, &error);
    m_lastError = error;
    co_return m_coreHive != nullptr;
}

// For example, id "42" gives the store name "mirelo-42".
QString StorageRepository::setBoxName(const QString &id) { return store_keys::playlistStorePrefix + id; }

QCoro::Task<bool> StorageRepository::initDataStroage(const QString &id)
{
    QString error;
    const QString name = setBoxName(id);
    auto store = co_await m_stores.open(name, &error);
    // On failure m_dataHive is left unchanged, so the previously selected playlist store stays in
    // use.
    if (!store) {
        m_lastError = error;
        qCWarning(lcStorage).noquote() << error;
        co_return false;
    }
    m_dataHive = std::move(store);
    co_return true;
}

bool StorageRepository::isProtectedKey(const QString &key)
{
    // Exact, case-sensitive comparison; any other key is stored as plain text.
    return key == store_keys::lockCode || key == store_keys::playlists || key == store_keys::savedM3uData;
}

QString StorageRepository::readValue(const KeyValueStore &store, const QString &key) const
{
    const QString stored = store.value(key);
    if (!isProtectedKey(key))
        return stored;
    // A value that fails to decrypt reads as empty, never as its stored ciphertext.
    if (auto plain = m_protector->unprotect(stored))
        return *plain;
    warnUndecryptable(store);
    return {};
}

void StorageRepository::warnUndecryptable(const KeyValueStore &store) const
{
    // Mutable and per repository: only the first undecryptable value, in any store, is logged.
    if (!m_warnedUndecryptable) {
        m_warnedUndecryptable = true;
        qCWarning(lcStorage).noquote() << "a protected value in" << store.name()
                                       << "cannot be decrypted (was the key lost?); it reads as empty";
    }
}

bool StorageRepository::writeValue(KeyValueStore &store, const QString &key, const QString &value)
{
    const bool protect = isProtectedKey(key);
    // The call returns false without writing anything, so a secret is never put in a store
    // unencrypted.
    if (protect && !m_protector->hasKey()) {
        m_lastError = QStringLiteral("no protection key: a secret is not stored");
        qCWarning(lcStorage).noquote() << m_lastError;
        return false;
    }
    // The message is chosen only by isReadOnly(), so every failure of a writable store is reported
    // as a key that is too long.
    if (!store.put(key, protect ? m_protector->protect(value) : value)) {
        m_lastError = store.isReadOnly() ? QStringLiteral("the store is open for reading only")
                                         : QStringLiteral("the key is longer than 255 bytes");
        qCWarning(lcStorage).noquote() << m_lastError << "- not stored";
        return false;
    }
    return true;
}

QString StorageRepository::getCoreData(const QString &key) const { return readValue(*m_coreHive, key); }

// writeValue()'s result is dropped; a caller can see a failure only through lastError().
void StorageRepository::saveCoreData(const QString &key, const QString &value) { writeValue(*m_coreHive, key, value); }

QString StorageRepository::getStringData(const QString &key) const { return readValue(*m_dataHive, key); }

void StorageRepository::saveStringData(const QString &key, const QString &value)
{
    writeValue(*m_dataHive, key, value);
}

QByteArray StorageRepository::getStringBytes(const QString &key) const
{
    // Reads raw bytes so that unprotected values skip the QString round trip.
    QByteArray stored = m_dataHive->valueBytes(key);
    if (!isProtectedKey(key))
        return stored;
    if (auto plain = m_protector->unprotectBytes(std::move(stored)))
        return *std::move(plain);
    warnUndecryptable(*m_dataHive);
    return {};
}

StoredValueSource StorageRepository::getStringSource(const QString &key) const
{
    StoredValueSource source = m_dataHive->valueSource(key);
    if (isProtectedKey(key)) {
        // A copy, so that the worker never shares the protector with this thread.
        auto protector = std::make_shared<const ValueProtector>(*m_protector);
        source.setUnprotect(
            [protector](QByteArray stored) { return protector->unprotectBytes(std::move(stored)); });
    }
    return source;
}

void StorageRepository::saveStringBytes(const QString &key, const QByteArray &utf8Value)
{
    // Protected bytes take the text path so they are encrypted like any other secret, at the cost
    // of two conversions.
    if (isProtectedKey(key))
        return saveStringData(key, QString::fromUtf8(utf8Value));
    // Unlike writeValue(), this path leaves m_lastError unchanged.
    if (!m_dataHive->putBytes(key, utf8Value))
        qCWarning(lcStorage) << "key too long, not stored";
}

QCoro::Task<> StorageRepository::clearCoreData()
{
    m_coreHive->clear();
    // Completes only once the store's flushed() task does, so a caller awaiting clearCoreData()
    // resumes after that.
    co_await m_coreHive->flushed();
}

QStringList StorageRepository::commaList(const QString &key) const
{
    // An empty key gives an empty list without reading the store.
    if (key.isEmpty())
        return {};
    return mark_codec::splitList(getStringData(key));
}

QStringList StorageRepository::getLockedCategories(ContentsType kind) const
{
    switch (kind) {
    case ContentsType::movie:
    case ContentsType::series:
    // Movies, series and channels all share the one lockedChannels list.
    case ContentsType::channel: return commaList(store_keys::lockedChannels);
    default: return {};
    }
}
