#pragma once

#include "models/playlist_model.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>

// How the portal client reaches the playlist and content state holders. The code that owns those state
// holders fills it in; a member left empty is skipped.
struct PlaylistStateLink {
    // The playlists the playlist state holds, each as its record's toJson object, in list order.
    std::function<QJsonArray()> heldPlaylists;
    std::function<QString()> selectedPlaylistId;

    // Start-up: the portal's (or the stored) playlist objects whose address is usable, in order. Turns them
    // into records, publishes them and selects the playlist used last; false when that fails. The owner of
    // the state holders points it at PlaylistRepository::applyPlaylists, which works through the members
    // below.
    std::function<QCoro::Task<bool>(QJsonArray usable)> loadPlaylists;

    // The device's whole list as the portal answered an addition: each object becomes a record.
    std::function<void(QJsonArray portalPlaylists)> replacePlaylists;
    // Drops the record `id` from the playlist state's list and publishes the list.
    std::function<void(QString id)> removePlaylist;
    // Selects another playlist without leaving the current screen (loads its catalogues).
    std::function<void(QString id)> selectPlaylist;
    // Empties the loaded catalogues.
    std::function<void()> clearContents;

    // The selection's side.
    // The playlist state's records, in list order (empty while it has none).
    std::function<QList<PlayListModel>()> playlists;
    // Publishes a new list; it is in the state 50 ms later.
    std::function<void(QList<PlayListModel> playlists)> updatePlayList;
    // The state shows `id` as selected; the selection itself has run.
    std::function<void(QString id)> showSelection;
    // The provider account's expiry as the login gave it.
    std::function<void(QString expireAt)> updateExpired;
    // Starts loading the catalogues and returns at once: through the player API when `m3uUrl` is empty,
    // otherwise from that M3U address.
    std::function<void(QString m3uUrl)> loadContents;
};
