#include "repositories/player/player_repository.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerRepository, "mirelo.player.repository")

namespace {

QString watchedKey(ContentsType kind)
{
    switch (kind) {
    case ContentsType::movie:
        return store_keys::watchedMovies;
    case ContentsType::series:
        return store_keys::watchedSeries;
    case ContentsType::episod:
        return store_keys::watchedEpisods;
    case ContentsType::channel:
        return store_keys::watchedChannels;
    default:
        return {};
    }
}

QString favoriteKey(ContentsType kind)
{
    switch (kind) {
    case ContentsType::movie:
        return store_keys::favoriteMovies;
    case ContentsType::series:
        return store_keys::favoriteSeries;
    case ContentsType::episod:
        return store_keys::favoriteEpisods;
    case ContentsType::channel:
        return store_keys::favoriteChannels;
    default:
        return {};
    }
}

QStringList commaList(const QString &value)
{
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(','));
}

} // namespace

QCoro::Task<bool> PlayerRepository::watched(ContentsType kind, QString id)
{
    const QString key = watchedKey(kind);
    if (key.isEmpty() || !m_storage.dataHive())
        co_return false;
    QStringList list = commaList(m_storage.getStringData(key));
    if (!list.contains(id)) {
        list.prepend(id);
        m_storage.saveStringData(key, list.join(QLatin1Char(',')));
    }
    co_return true;
}

QCoro::Task<bool> PlayerRepository::liked(ContentsType kind, QString id)
{
    const QString key = favoriteKey(kind);
    if (key.isEmpty() || !m_storage.dataHive())
        co_return false;
    QStringList list = commaList(m_storage.getStringData(key));
    if (list.contains(id))
        list.removeAll(id);
    else
        list.append(id);
    m_storage.saveStringData(key, list.join(QLatin1Char(',')));
    co_return true;
}

QCoro::Task<bool> PlayerRepository::saveToContinueWatching(ContentsType kind, QString key, double fraction)
{
    if (!m_storage.dataHive())
        co_return false;
    const QString storeKey =
        kind == ContentsType::episod ? store_keys::continueWatchEpisods : store_keys::continueWatchMovies;
    QStringList list = commaList(m_storage.getStringData(storeKey));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].section(QLatin1Char('-'), 0, 0) == key) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(key + QLatin1Char('-') + QString::number(fraction, 'f', 2));
    m_storage.saveStringData(storeKey, list.join(QLatin1Char(',')));
    co_return true;
}
