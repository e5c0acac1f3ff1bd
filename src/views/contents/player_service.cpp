#include "contents/player_service.h"

#include "player/mpv_player.h"
#include "repositories/player/player_repository.h"
#include "repositories/util/util_repository.h"
#include "shared/config/service_registry.h"
#include "shared/config/window_setup.h"

#include <QDateTime>
#include <QWindow>

PlayerRepository &PlayerService::repository()
{
    return ServiceRegistry::instance().get<PlayerRepository>();
}

void PlayerService::seekForward(MpvPlayer *player)
{
    if (player)
        PlayerRepository::seekForward(*player);
}

void PlayerService::seekPreview(MpvPlayer *player)
{
    if (player)
        PlayerRepository::seekPreview(*player);
}

void PlayerService::volumUp(MpvPlayer *player)
{
    if (player)
        PlayerRepository::volumUp(*player);
}

void PlayerService::keepVolume(MpvPlayer *player)
{
    if (player)
        repository().keepVolume(*player);
}

void PlayerService::volumDown(MpvPlayer *player)
{
    if (player)
        PlayerRepository::volumDown(*player);
}

QVariantMap PlayerService::trackMenu(MpvPlayer *player, bool subtitles) const
{
    const UtilRepository &util = ServiceRegistry::instance().get<UtilRepository>();
    const TrackMenu menu = player
                               ? PlayerRepository::trackMenu(
                                     subtitles ? player->subtitleTrackList() : player->audioTrackList(),
                                     subtitles ? player->currentSubtitleTrack() : player->currentAudioTrack())
                               : TrackMenu{};
    if (menu.tracks.isEmpty()) {
        return {{QStringLiteral("empty"), subtitles ? util.getText(QStringLiteral("no_subtitles_exists"),
                                                                   QStringLiteral("No Subtitles exists"))
                                                    : util.getText(QStringLiteral("no_audio_track_exists"),
                                                                   QStringLiteral("No Audio Track exists"))}};
    }
    QVariantList rows;
    const QStringList labels = repository().trackLabels(menu.tracks);
    for (qsizetype i = 0; i < menu.tracks.size(); ++i)
        rows.append(QVariantMap{{QStringLiteral("id"), menu.tracks[i].id}, {QStringLiteral("label"), labels[i]}});
    return {{QStringLiteral("rows"), rows},
            {QStringLiteral("selected"), menu.selected},
            {QStringLiteral("height"), PlayerRepository::trackDialogHeight(int(rows.size()))},
            {QStringLiteral("title"),
             subtitles ? util.getText(QStringLiteral("subtitle"), QStringLiteral("Subtitle"))
                       : util.getText(QStringLiteral("audio_track"), QStringLiteral("Audio Track"))}};
}

bool PlayerService::isLive(qint64 start, qint64 stop) const
{
    return PlayerRepository::isLive(start, stop, QDateTime::currentDateTime());
}

void PlayerService::setFullScreen(QWindow *window, bool on)
{
    if (window)
        window_setup::setFullScreen(*window, on);
}
