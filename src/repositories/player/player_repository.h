#pragma once

#include "models/contents_type.h"
#include "models/program_model.h"
#include "player/player_track.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class UtilRepository;
class StorageRepository;
class MpvPlayer;

// The rows of a track dialog and the row of the track in use (-1 when it is not among them).
struct TrackMenu {
    QList<PlayerTrack> tracks;
    int selected = -1;
};

// Track choice, the live container and subtitle size the user chose.
class PlayerRepository {
public:
    PlayerRepository(UtilRepository &util, StorageRepository &storage) : m_util(util), m_storage(storage) {}

    // The user's live container choice, the core key "stream-format" ("1", "2", or "" when unset); the
    // play-address builder turns it and the account into the extension.
    QString liveFormatChoice() const;
    // Whether a programme is on air at `now` and began on the same local day (the "Live" badge).
    static bool isLive(qint64 startSeconds, qint64 stopSeconds, const QDateTime &now);

    // Back or ahead 30 seconds, never before the start or past the end.
    static void seekPreview(MpvPlayer &player);
    static void seekForward(MpvPlayer &player);
    // Volume by 10; the player keeps it within what the engine accepts.
    static void volumUp(MpvPlayer &player);
    static void volumDown(MpvPlayer &player);
    // Core key "player-volume": the volume every player starts at, 100 when unset or unreadable.
    double savedVolume() const;
    // Gives `player` the saved volume and saves each change of it, for the next player and the next run.
    void keepVolume(MpvPlayer &player);

    // Every track once ("no" and "auto" too), in the player's order. Empty when there is no real track to
    // offer.
    static TrackMenu trackMenu(const QList<PlayerTrack> &tracks, const QString &currentId);
    // The row text: "OFF", "AUTO", else the language in upper case and the track's title ("ENG · English
    // Commentary"), either alone when the media names only one, else the track's number.
    QString trackLabel(const PlayerTrack &track) const;
    // The labels of a menu's rows; a label that repeats (two English tracks without titles) takes its
    // count from the second on: "ENG", "ENG 2".
    QStringList trackLabels(const QList<PlayerTrack> &tracks) const;
    // The track dialog's height for `rows` rows.
    static int trackDialogHeight(int rows) { return qMin(50 * rows + 200, 600); }

    // Core key "subtitle-size", 20 when unset or unreadable, kept within the bounds below (a size of 0 or
    // below would break the subtitles).
    double getSubtitleSize() const;
    static constexpr double minSubtitleSize = 10;
    static constexpr double maxSubtitleSize = 60;

private:
    UtilRepository &m_util;
    StorageRepository &m_storage;
};
