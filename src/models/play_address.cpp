#include "models/play_address.h"

#include <QDateTime>
#include <QUrl>

namespace {

// The account and the stream id are percent-encoded: a "/", "?", "&" or "#" in a password would otherwise
// change which resource or parameter the provider sees. Ordinary values come out unchanged.
QString part(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

namespace play_address {

QString liveExtension(const ProviderAccount &account, const QString &formatChoice)
{
    if (formatChoice == QLatin1String("1"))
        return QStringLiteral("ts");
    if (formatChoice == QLatin1String("2"))
        return QStringLiteral("m3u8");
    return account.streamFormat();
}

QString stream(const ProviderAccount &account, const QString &kind, const QString &streamId,
               const QString &extension)
{
    return account.server() + QLatin1Char('/') + kind + QLatin1Char('/') + part(account.username()) +
           QLatin1Char('/') + part(account.password()) + QLatin1Char('/') + part(streamId) +
           QLatin1Char('.') + extension;
}

QString live(const ProviderAccount &account, const ChannelRef &channel, const QString &formatChoice)
{
    if (account.isM3u())
        return channel.m3uUrl();
    // Live addresses take the configured container, whatever the channel's own extension says.
    return stream(account, QStringLiteral("live"), channel.id(), liveExtension(account, formatChoice));
}

QString movie(const ProviderAccount &account, const ContentRef &movie)
{
    return account.isM3u() ? movie.m3uUrl()
                           : stream(account, QStringLiteral("movie"), movie.id(), movie.extension());
}

QString episode(const ProviderAccount &account, const EpisodModel &episode)
{
    return account.isM3u() ? episode.m3uUrl
                           : stream(account, QStringLiteral("series"), episode.id, episode.extension);
}

QString catchUp(const ProviderAccount &account, const ChannelRef &channel, const ProgramModel &program)
{
    // An M3U channel has no recordings of its own: it plays its live address in either mode.
    if (account.isM3u())
        return channel.m3uUrl();
    return timeshift(account, channel.id(), program.startTime.toLongLong(), program.stopTime.toLongLong());
}

QString timeshift(const ProviderAccount &account, const QString &streamId, qint64 startSeconds,
                  qint64 stopSeconds)
{
    return account.server() + QStringLiteral("/streaming/timeshift.php?username=") +
           part(account.username()) + QStringLiteral("&password=") + part(account.password()) +
           QStringLiteral("&stream=") + part(streamId) + QStringLiteral("&start=") +
           // The provider reads the start on its own clock: its wall-clock time, as its guide wrote it.
           catchUpStartText(startSeconds - account.clockOffset()) + QStringLiteral("&duration=") +
           QString::number(catchUpMinutes(startSeconds, stopSeconds));
}

QString catchUpStartText(qint64 startSeconds)
{
    return QDateTime::fromSecsSinceEpoch(startSeconds)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
}

qint64 catchUpMinutes(qint64 startSeconds, qint64 stopSeconds)
{
    return (stopSeconds - startSeconds) / 60; // integer division rounds toward zero
}

} // namespace play_address
