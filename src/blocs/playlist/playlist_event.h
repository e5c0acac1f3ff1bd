#pragma once

#include "models/playlist_model.h"

#include <QList>
#include <QString>

// The device's list of playlists changed.
struct UpdatePlayList {
    QList<PlayListModel> playlists;
};

// Playlist `id` is the selected one: the selection itself has run (the playlist session runs it).
struct SelectPlayList {
    QString id;
};
