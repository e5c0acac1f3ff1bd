/*
 * Builds the run's state holders over the registry's services and links them. Members are
 * initialised in declaration order, so the blocs handed to PlaylistSession already exist.
 * Afterwards the episodes bloc gets the content bloc, the locked categories reload when a
 * catalogue load begins or ends, and the content bloc gets a live source of playlist ids.
 */
#include "app/app_blocs.h"

#include "app/service_registry.h"
#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/playlist/provider_client.h"
#include "repositories/storage/storage_repository.h"

AppBlocs::AppBlocs(ServiceRegistry &registry)
    : m_localizationBloc(registry.get<StorageRepository>()), m_themeBloc(registry.get<StorageRepository>()),
      m_episodsBloc(registry.get<PlayerRepository>(), registry.get<StorageRepository>()),
      m_contentBloc(registry.get<ContentRepository>(), registry.get<PlayerRepository>(),
                    registry.get<StorageRepository>()),
      m_lockedCategories(registry.get<StorageRepository>()),
      m_playlistSession(registry.get<PlaylistRepository>(), registry.get<ProviderClient>(),
                        registry.get<StorageRepository>(), registry.get<ContentRepository>(), m_playListBloc,
                        m_contentBloc, m_userBloc)
{
    m_episodsBloc.setContentBloc(&m_contentBloc);
    // A catalogue load follows a playlist switch: the hidden categories are the new playlist's.
    QObject::connect(&m_contentBloc, &ContentBloc::stateChanged, &m_lockedCategories, [this] {
        const ContentProcessStatus status = m_contentBloc.state().status;
        if (status == ContentProcessStatus::LOADING || status == ContentProcessStatus::LOADED)
            m_lockedCategories.reload();
    });
    // Captures a pointer, not a copy, so each call reads the current list. No playlists held gives
    // an empty list.
    m_contentBloc.setPlaylistIdsSource([playlists = &m_playListBloc] {
        QStringList ids;
        for (const PlayListModel &playlist : playlists->state().playlists.value_or(QList<PlayListModel>()))
            ids.append(playlist.id);
        return ids;
    });
}
