#pragma once

#include "models/contents_type.h"
#include "repositories/storage/key_value_stores.h"
#include "repositories/storage/value_protector.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class UserMarks;

// The one service through which the program reads and writes the core store and the store of the
// selected playlist. Every key and value is text; secrets are encrypted at rest.
class StorageRepository {
public:
    StorageRepository(KeyValueStores &stores, std::unique_ptr<ValueProtector> protector);
    ~StorageRepository();

    // Opens the core store. On failure gives false and sets lastError().
    QCoro::Task<bool> initCoreStorage();
    static QString setBoxName(const QString &id);
    // Opens the store of playlist `id` and makes it the one getStringData() and saveStringData() use.
    QCoro::Task<bool> initDataStroage(const QString &id);

    QString getCoreData(const QString &key) const; // "" when absent
    void saveCoreData(const QString &key, const QString &value);
    QString getStringData(const QString &key) const;
    void saveStringData(const QString &key, const QString &value);
    // The same as UTF-8 bytes, sparing big values (saved catalogues) two conversions.
    QByteArray getStringBytes(const QString &key) const;
    void saveStringBytes(const QString &key, const QByteArray &utf8Value);
    // The same to be read on a worker thread (decrypting a protected value there); when its read() fails,
    // getStringBytes() reads the value where the store now keeps it.
    StoredValueSource getStringSource(const QString &key) const;
    QCoro::Task<> clearCoreData();

    // The user's favourites, watch history and resume positions in the selected playlist's store.
    UserMarks &marks() { return *m_marks; }
    const UserMarks &marks() const { return *m_marks; }
    QStringList getLockedCategories(ContentsType kind) const;

    static bool isProtectedKey(const QString &key);
    // Read and write a store's value the way this service does (encrypting protected keys).
    QString readValue(const KeyValueStore &store, const QString &key) const;
    // False (with lastError()) when nothing was stored: a key too long for a frame, or no protection key.
    bool writeValue(KeyValueStore &store, const QString &key, const QString &value);

    KeyValueStores &stores() { return m_stores; }
    ValueProtector &protector() { return *m_protector; }
    KeyValueStore *coreHive() const { return m_coreHive.get(); }
    KeyValueStore *dataHive() const { return m_dataHive.get(); }
    QString lastError() const { return m_lastError; }

private:
    QStringList commaList(const QString &key) const;
    void warnUndecryptable(const KeyValueStore &store) const;

    KeyValueStores &m_stores;
    std::unique_ptr<ValueProtector> m_protector;
    std::shared_ptr<KeyValueStore> m_coreHive;
    std::shared_ptr<KeyValueStore> m_dataHive;
    std::unique_ptr<UserMarks> m_marks;
    QString m_lastError;
    mutable bool m_warnedUndecryptable = false;
};
