#include "repositories/player/player_repository.h"

#include "player/mpv_player.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_values.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayerRepository, "mirelo.player.repository")

namespace {

// The account and the stream id are percent-encoded: a "/", "?", "&" or "#" in a password would otherwise
// change which resource or parameter the provider sees. Ordinary values come out unchanged.
QString part(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

constexpr double kSeekStep = 30;
constexpr double kVolumeStep = 10;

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

void PlayerRepository::seekPreview(MpvPlayer &player)
{
    const double position = player.position();
    player.seek(position >= kSeekStep ? position - kSeekStep : 0);
}

void PlayerRepository::seekForward(MpvPlayer &player)
{
    const double position = player.position();
    const double duration = player.duration();
    player.seek(position > duration - kSeekStep ? duration : position + kSeekStep);
}

void PlayerRepository::volumUp(MpvPlayer &player)
{
    player.setVolume(player.volume() + kVolumeStep);
}

void PlayerRepository::volumDown(MpvPlayer &player)
{
    player.setVolume(player.volume() - kVolumeStep);
}

double PlayerRepository::savedVolume() const
{
    bool ok = false;
    const double volume = m_storage.getCoreData(store_keys::playerVolume).toDouble(&ok);
    return ok && std::isfinite(volume) ? std::clamp(volume, 0.0, 200.0) : 100.0;
}

void PlayerRepository::keepVolume(MpvPlayer &player)
{
    player.setVolume(savedVolume());
    QObject::connect(&player, &MpvPlayer::volumeChanged, &player, [this](double volume) {
        const QString text = QString::number(qRound(volume));
        if (m_storage.getCoreData(store_keys::playerVolume) != text)
            m_storage.saveCoreData(store_keys::playerVolume, text);
    });
}

TrackMenu PlayerRepository::trackMenu(const QList<PlayerTrack> &tracks, const QString &currentId)
{
    TrackMenu menu;
    const bool anyReal =
        std::any_of(tracks.begin(), tracks.end(), [](const PlayerTrack &t) { return !t.isPseudo(); });
    if (!anyReal)
        return menu;
    // Every real track is listed: a second track in one language (a commentary) is a real choice.
    QStringList ids;
    for (const PlayerTrack &track : tracks) {
        if (ids.contains(track.id))
            continue;
        ids << track.id;
        menu.tracks << track;
    }
    menu.selected = int(ids.indexOf(currentId));
    return menu;
}

QString PlayerRepository::trackLabel(const PlayerTrack &track) const
{
    if (track.id == QLatin1String("no"))
        return m_util.getText(QStringLiteral("off"), QStringLiteral("Off")).toUpper();
    if (track.id == QLatin1String("auto"))
        return m_util.getText(QStringLiteral("auto"), QStringLiteral("Auto")).toUpper();
    // Language and title, so that two tracks in one language tell apart; either alone, else the number.
    if (!track.language.isEmpty() && !track.title.isEmpty())
        return track.language.toUpper() + QStringLiteral(" · ") + track.title;
    if (!track.language.isEmpty())
        return track.language.toUpper();
    return track.title.isEmpty() ? track.id : track.title;
}

QStringList PlayerRepository::trackLabels(const QList<PlayerTrack> &tracks) const
{
    QStringList labels;
    QHash<QString, int> seen;
    for (const PlayerTrack &track : tracks) {
        const QString label = trackLabel(track);
        const int count = ++seen[label];
        labels << (count == 1 ? label : label + QLatin1Char(' ') + QString::number(count));
    }
    return labels;
}

double PlayerRepository::getSubtitleSize() const
{
    bool ok = false;
    const double size = m_storage.getCoreData(store_keys::subtitleSize).toDouble(&ok);
    return ok && std::isfinite(size) ? std::clamp(size, minSubtitleSize, maxSubtitleSize) : 20.0;
}
