#include "repositories/player/player_repository.h"

#include "player/mpv_player.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/util_repository.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayerRepository, "mirelo.player.repository")

namespace {

constexpr double kSeekStep = 30;
constexpr double kVolumeStep = 10;

} // namespace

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
