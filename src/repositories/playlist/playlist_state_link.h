#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

#include <functional>

// How the portal client reaches the playlist and content state holders. The code that owns those state
// holders fills it in; a member left empty is skipped.
struct PlaylistStateLink {
    // The playlists the playlist state holds, each as its record's toJson object, in list order.
    std::function<QJsonArray()> heldPlaylists;
    std::function<QString()> selectedPlaylistId;

    // Start-up: the portal's (or the stored) playlist objects whose address is usable, in order. Turns them
    // into records, publishes them and selects the playlist used last; false when that fails.
    std::function<QCoro::Task<bool>(QJsonArray usable)> loadPlaylists;

    // The device's whole list as the portal answered an addition: each object becomes a record.
    std::function<void(QJsonArray portalPlaylists)> replacePlaylists;
    // Drops the record `id` from the playlist state's list and publishes the list.
    std::function<void(QString id)> removePlaylist;
    // Selects another playlist without leaving the current screen (loads its catalogues).
    std::function<void(QString id)> selectPlaylist;
    // Empties the loaded catalogues.
    std::function<void()> clearContents;
};
