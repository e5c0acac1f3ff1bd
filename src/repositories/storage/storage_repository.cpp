#include "repositories/storage/storage_repository.h"

#include "repositories/storage/store_keys.h"

#include <QCoroFuture>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStorage, "mirelo.storage")

StorageRepository::StorageRepository(KeyValueStores &stores, std::unique_ptr<ValueProtector> protector)
    : m_stores(stores), m_protector(std::move(protector))
{
}

QCoro::Task<bool> StorageRepository::initCoreStorage()
{
    if (!co_await m_protector->loadKey()) {
        m_lastError = QStringLiteral("cannot obtain the key that protects stored secrets");
        co_return false;
    }
    QString error;
    const QString name = store_keys::coreStore;
    m_coreHive = co_await m_stores.open(name, &error);
    m_lastError = error;
    co_return m_coreHive != nullptr;
}

QString StorageRepository::setBoxName(const QString &id) { return store_keys::playlistStorePrefix + id; }

QCoro::Task<bool> StorageRepository::initDataStroage(const QString &id)
{
    QString error;
    const QString name = setBoxName(id);
    auto store = co_await m_stores.open(name, &error);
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
    return key == store_keys::lockCode || key == store_keys::playlists || key == store_keys::savedM3uData;
}

QString StorageRepository::readValue(const KeyValueStore &store, const QString &key) const
{
    const QString stored = store.value(key);
    if (!isProtectedKey(key))
        return stored;
    if (auto plain = m_protector->unprotect(stored))
        return *plain;
    if (!m_warnedUndecryptable) {
        m_warnedUndecryptable = true;
        qCWarning(lcStorage).noquote() << "a protected value in" << store.name()
                                       << "cannot be decrypted (was the key lost?); it reads as empty";
    }
    return {};
}

bool StorageRepository::writeValue(KeyValueStore &store, const QString &key, const QString &value)
{
    const bool protect = isProtectedKey(key);
    if (protect && !m_protector->hasKey()) {
        m_lastError = QStringLiteral("no protection key: a secret is not stored");
        qCWarning(lcStorage).noquote() << m_lastError;
        return false;
    }
    if (!store.put(key, protect ? m_protector->protect(value) : value)) {
        m_lastError = store.isReadOnly() ? QStringLiteral("the store is open for reading only")
                                         : QStringLiteral("the key is longer than 255 bytes");
        qCWarning(lcStorage).noquote() << m_lastError << "- not stored";
        return false;
    }
    return true;
}

QString StorageRepository::getCoreData(const QString &key) const { return readValue(*m_coreHive, key); }

void StorageRepository::saveCoreData(const QString &key, const QString &value) { writeValue(*m_coreHive, key, value); }

QString StorageRepository::getStringData(const QString &key) const { return readValue(*m_dataHive, key); }

void StorageRepository::saveStringData(const QString &key, const QString &value)
{
    writeValue(*m_dataHive, key, value);
}

QByteArray StorageRepository::getStringBytes(const QString &key) const
{
    if (isProtectedKey(key))
        return getStringData(key).toUtf8();
    return m_dataHive->valueBytes(key);
}

void StorageRepository::saveStringBytes(const QString &key, const QByteArray &utf8Value)
{
    if (isProtectedKey(key))
        return saveStringData(key, QString::fromUtf8(utf8Value));
    if (!m_dataHive->putBytes(key, utf8Value))
        qCWarning(lcStorage) << "key too long, not stored";
}

QCoro::Task<> StorageRepository::clearCoreData()
{
    m_coreHive->clear();
    co_await m_coreHive->flushed();
}

QStringList StorageRepository::commaList(const QString &key) const
{
    if (key.isEmpty())
        return {};
    return splitCommaList(getStringData(key));
}

QString StorageRepository::joinCommaList(const QStringList &ids)
{
    QString out;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const QString &id = ids.at(i);
        if (!id.contains(QLatin1Char(',')) && !id.contains(QLatin1Char('\\'))) {
            out += id;
            continue;
        }
        for (const QChar c : id) {
            if (c == QLatin1Char(',') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

QStringList StorageRepository::splitCommaList(const QString &value)
{
    if (value.isEmpty())
        return {};
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash before anything but "," or itself was written by an older version: kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < value.size() &&
            (value.at(i + 1) == QLatin1Char(',') || value.at(i + 1) == QLatin1Char('\\'))) {
            current += value.at(++i);
        } else if (c == QLatin1Char(',')) {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.append(current);
    return out;
}

QStringList StorageRepository::getFavoriteContents(ContentsType kind) const
{
    switch (kind) {
    case ContentsType::movie: return commaList(store_keys::favoriteMovies);
    case ContentsType::series: return commaList(store_keys::favoriteSeries);
    case ContentsType::episod: return commaList(store_keys::favoriteEpisods);
    case ContentsType::channel: return commaList(store_keys::favoriteChannels);
    default: return {};
    }
}

QStringList StorageRepository::getWatchedContents(ContentsType kind) const
{
    switch (kind) {
    case ContentsType::movie: return commaList(store_keys::watchedMovies);
    case ContentsType::series: return commaList(store_keys::watchedSeries);
    case ContentsType::episod: return commaList(store_keys::watchedEpisods);
    case ContentsType::channel: return commaList(store_keys::watchedChannels);
    default: return {};
    }
}

QStringList StorageRepository::getLockedCategories(ContentsType kind) const
{
    switch (kind) {
    case ContentsType::movie:
    case ContentsType::series:
    case ContentsType::channel: return commaList(store_keys::lockedChannels);
    default: return {};
    }
}
