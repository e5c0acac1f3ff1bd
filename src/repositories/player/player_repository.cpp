#include "repositories/player/player_repository.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPlayerRepository, "mirelo.player.repository")

namespace {

// The account and the stream id are percent-encoded: a "/", "?", "&" or "#" in a password would otherwise
// change which resource or parameter the provider sees. Ordinary values come out unchanged.
QString part(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString PlayerRepository::liveExtension() const
{
    const QString format = m_storage.getCoreData(store_keys::streamFormat);
    if (format == QLatin1String("1"))
        return QStringLiteral("ts");
    if (format == QLatin1String("2"))
        return QStringLiteral("m3u8");
    return appValues().streamFormat;
}

QString PlayerRepository::getPlayUrl(const QString &kind, const QString &streamId,
                                     const QString &extension) const
{
    const AppValues &v = appValues();
    const QString ext = kind == QLatin1String("live") ? liveExtension() : extension;
    return v.serverUrl + QLatin1Char('/') + kind + QLatin1Char('/') + part(v.xtreamUsername) +
           QLatin1Char('/') + part(v.xtreamPassword) + QLatin1Char('/') + part(streamId) + QLatin1Char('.') +
           ext;
}

QString PlayerRepository::catchUpStartText(qint64 startSeconds)
{
    return QDateTime::fromSecsSinceEpoch(startSeconds)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
}

qint64 PlayerRepository::catchUpMinutes(qint64 startSeconds, qint64 stopSeconds)
{
    return (stopSeconds - startSeconds) / 60; // integer division rounds toward zero
}

bool PlayerRepository::isLive(qint64 startSeconds, qint64 stopSeconds, const QDateTime &now)
{
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(startSeconds).toLocalTime().date() == now.toLocalTime().date() &&
           startSeconds < nowSeconds && nowSeconds < stopSeconds;
}

QString PlayerRepository::getProgramPlayUrl(const QString &streamId, const ProgramModel &program) const
{
    const AppValues &v = appValues();
    const qint64 start = program.startTime.toLongLong();
    const qint64 stop = program.stopTime.toLongLong();
    return v.serverUrl + QStringLiteral("/streaming/timeshift.php?username=") + part(v.xtreamUsername) +
           QStringLiteral("&password=") + part(v.xtreamPassword) + QStringLiteral("&stream=") +
           part(streamId) + QStringLiteral("&start=") +
           // The provider reads the start on its own clock: its wall-clock time, as its guide wrote it.
           catchUpStartText(start - v.serverTimeOffset) + QStringLiteral("&duration=") +
           QString::number(catchUpMinutes(start, stop));
}
