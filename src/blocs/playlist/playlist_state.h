/*
 * Keeps the playlists' status, list and selected id, the last two optional so that unset differs
 * from empty. copyWith derives each next state, and equality lets a publisher drop repeats.
 */
#pragma once

#include "models/playlist_model.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

enum class PlayListProcessStatus { INIT, UPDATE, UPDATED, SELECTED };

// The device's playlists and the selected one, as the screens see them. Both are absent until first set.
struct PlayListState {
    PlayListProcessStatus status = PlayListProcessStatus::INIT;
    std::optional<QList<PlayListModel>> playlists;
    std::optional<QString> selectedPlaylistId;

    PlayListState copyWith(PlayListProcessStatus newStatus,
                           std::optional<QList<PlayListModel>> newPlaylists = std::nullopt,
                           std::optional<QString> newSelectedPlaylistId = std::nullopt) const
    {
        // Only nullopt keeps the old value: an empty list still replaces it, and neither field can
        // be set back to absent here.
        return PlayListState{newStatus, newPlaylists ? std::move(newPlaylists) : playlists,
                             newSelectedPlaylistId ? std::move(newSelectedPlaylistId) : selectedPlaylistId};
    }
    bool operator==(const PlayListState &) const = default;
};

Q_DECLARE_METATYPE(PlayListState)
