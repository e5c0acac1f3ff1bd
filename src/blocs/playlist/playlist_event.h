#pragma once

#include "models/playlist_model.h"

#include <QList>
#include <QString>

// The device's list of playlists changed.
struct UpdatePlayList {
    QList<PlayListModel> playlists;
};

// Playlist `id` is to be the selected one. With `alreadySelected` the selection itself has run (start-up)
// and only the state follows; otherwise the selection runs first.
struct SelectPlayList {
    QString id;
    bool alreadySelected = false;
};
