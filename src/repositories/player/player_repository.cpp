#include "repositories/player/player_repository.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerRepository, "mirelo.player.repository")

QString PlayerRepository::liveFormatChoice() const
{
    return m_storage.getCoreData(store_keys::streamFormat);
}

bool PlayerRepository::isLive(qint64 startSeconds, qint64 stopSeconds, const QDateTime &now)
{
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(startSeconds).toLocalTime().date() == now.toLocalTime().date() &&
           startSeconds < nowSeconds && nowSeconds < stopSeconds;
}
