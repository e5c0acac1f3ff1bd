#pragma once

#include "player/player_track.h"

#include <QList>
#include <QStringList>

class WordTable;

// The rows of a track dialog and the row of the track in use (-1 when it is not among them).
struct TrackMenu {
    QList<PlayerTrack> tracks;
    int selected = -1;

    // Every track once ("no" and "auto" too), in the player's order. Empty when there is no real track to
    // offer.
    static TrackMenu of(const QList<PlayerTrack> &tracks, const QString &currentId);

    // The row text: "OFF", "AUTO", else the language in upper case and the track's title ("ENG · English
    // Commentary"), either alone when the media names only one, else the track's number.
    static QString label(const PlayerTrack &track, const WordTable &words);
    // The labels of a menu's rows; a label that repeats (two English tracks without titles) takes its
    // count from the second on: "ENG", "ENG 2".
    static QStringList labels(const QList<PlayerTrack> &tracks, const WordTable &words);
};
