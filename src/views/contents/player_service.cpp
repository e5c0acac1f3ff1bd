/*
 * Serves the player screens: transport keys go to player_transport, the kept volume goes to the
 * app context's saved volume, and track dialogs are built from the player's audio or subtitle
 * tracks with texts from the word table. Live and full-screen questions go to PlayerRepository and
 * window_setup. Calls taking a player or window do nothing when it is null, except trackMenu,
 * which then offers the empty dialog.
 */
#include "contents/player_service.h"

#include "app/app_context.h"
#include "app/window_setup.h"
#include "player/mpv_player.h"
#include "player/player_transport.h"
#include "repositories/player/player_repository.h"
#include "repositories/player/saved_volume.h"
#include "repositories/player/track_menu.h"
#include "repositories/util/word_table.h"

#include <QDateTime>
#include <QWindow>

PlayerService::PlayerService(AppContext *context) : m_context(context) {}

PlayerService *PlayerService::create(QQmlEngine *engine, QJSEngine *)
{
    // The context is taken from the QML engine the singleton is created for.
    return new PlayerService(AppContext::of(*engine));
}

void PlayerService::seekForward(MpvPlayer *player)
{
    if (player)
        player_transport::seekAhead(*player);
}

void PlayerService::seekPreview(MpvPlayer *player)
{
    if (player)
        player_transport::seekBack(*player);
}

void PlayerService::volumUp(MpvPlayer *player)
{
    if (player)
        player_transport::volumeUp(*player);
}

void PlayerService::keepVolume(MpvPlayer *player)
{
    if (player && m_context)
        m_context->savedVolume().keep(*player);
}

void PlayerService::volumDown(MpvPlayer *player)
{
    if (player)
        player_transport::volumeDown(*player);
}

QVariantMap PlayerService::trackMenu(MpvPlayer *player, bool subtitles) const
{
    // Without the app context there is no word table, so the map is empty, holding neither rows
    // nor an empty text.
    if (!m_context)
        return {};
    const WordTable &words = m_context->words();
    // The subtitle flag picks both the track list and the current track that the menu marks as
    // selected; with no player a default TrackMenu is used.
    const TrackMenu menu = player ? TrackMenu::of(subtitles ? player->subtitleTrackList() : player->audioTrackList(),
                                                  subtitles ? player->currentSubtitleTrack()
                                                            : player->currentAudioTrack())
                                  : TrackMenu{};
    if (menu.tracks.isEmpty()) {
        return {{QStringLiteral("empty"), subtitles ? words.getText(QStringLiteral("no_subtitles_exists"),
                                                                    QStringLiteral("No Subtitles exists"))
                                                    : words.getText(QStringLiteral("no_audio_track_exists"),
                                                                    QStringLiteral("No Audio Track exists"))}};
    }
    QVariantList rows;
    // Labels are matched to tracks by index: row i gets track i's id and the i-th label.
    const QStringList labels = TrackMenu::labels(menu.tracks, words);
    for (qsizetype i = 0; i < menu.tracks.size(); ++i)
        rows.append(QVariantMap{{QStringLiteral("id"), menu.tracks[i].id}, {QStringLiteral("label"), labels[i]}});
    return {{QStringLiteral("rows"), rows},
            {QStringLiteral("selected"), menu.selected},
            {QStringLiteral("title"),
             subtitles ? words.getText(QStringLiteral("subtitle"), QStringLiteral("Subtitle"))
                       : words.getText(QStringLiteral("audio_track"), QStringLiteral("Audio Track"))}};
}

bool PlayerService::isLive(qint64 start, qint64 stop) const
{
    // The current local time is passed in, so the repository's rule is judged against now.
    return PlayerRepository::isLive(start, stop, QDateTime::currentDateTime());
}

void PlayerService::setFullScreen(QWindow *window, bool on)
{
    if (window)
        window_setup::setFullScreen(*window, on);
}
