/*
 * Builds the run's state holders from the registry's services and links them to the playlist and
 * content services. The playlist service gets a PlaylistStateLink of callbacks through which it
 * reads and changes the playlist, user and content state holders. The content service's failures
 * are routed to the playlist service. Content state changes reload the locked categories. The
 * destructor clears both links, because the services live on in the registry after the state
 * holders are gone.
 */
#include "blocs/app_blocs.h"

#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/storage/storage_repository.h"
#include "shared/config/service_registry.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppBlocs, "mirelo.blocs")

AppBlocs::AppBlocs(ServiceRegistry &registry)
    : m_playlistRepository(registry.get<PlaylistRepository>()),
      m_contentRepository(registry.get<ContentRepository>()),
      m_localizationBloc(registry.get<StorageRepository>()), m_themeBloc(registry.get<StorageRepository>()),
      m_playListBloc(m_playlistRepository),
      m_episodsBloc(registry.get<PlayerRepository>(),
                    registry.get<StorageRepository>()),
      m_contentBloc(registry.get<ContentRepository>(), registry.get<PlayerRepository>(),
                    registry.get<StorageRepository>()),
      m_lockedCategories(registry.get<StorageRepository>())
{
    // The episodes state holder gets a pointer to the content state holder, which it must not
    // outlive.
    m_episodsBloc.setContentBloc(&m_contentBloc);
    // A catalogue load follows a playlist switch: the hidden categories are the new playlist's.
    QObject::connect(&m_contentBloc, &ContentBloc::stateChanged, &m_lockedCategories, [this] {
        const ContentProcessStatus status = m_contentBloc.state().status;
        // Only the start and the end of a catalogue load reload the hidden categories; likes,
        // searches and selections leave them alone.
        if (status == ContentProcessStatus::LOADING || status == ContentProcessStatus::LOADED)
            m_lockedCategories.reload();
    });
    // Read when local content is cleared, to find each playlist's store. It is empty while the
    // playlist state holds no list.
    m_contentBloc.setPlaylistIdsSource([playlists = &m_playListBloc] {
        QStringList ids;
        for (const PlayListModel &playlist : playlists->state().playlists.value_or(QList<PlayListModel>()))
            ids.append(playlist.id);
        return ids;
    });
    linkPlaylistRepository();
    // A provider that fails a catalogue load is told as the portal's failures are: by a toast.
    m_contentRepository.setFailureListener([repository = &m_playlistRepository](const QString &message) {
        repository->reportProviderFailure(message);
    });
}

AppBlocs::~AppBlocs()
{
    // The service outlives the state holders; it must not reach them any more.
    m_playlistRepository.setStateLink({});
    m_contentRepository.setFailureListener({});
}

void AppBlocs::linkPlaylistRepository()
{
    PlaylistRepository *repository = &m_playlistRepository;
    PlayListBloc *playlists = &m_playListBloc;
    // A playlist state without a list reads as an empty list, so the link's callbacks never see a
    // missing list.
    const auto records = [playlists] {
        return playlists->state().playlists.value_or(QList<PlayListModel>());
    };

    PlaylistStateLink link;
    link.playlists = records;
    link.heldPlaylists = [records] {
        QJsonArray held;
        for (const PlayListModel &playlist : records())
            held.append(playlist.toJson());
        return held;
    };
    link.selectedPlaylistId = [playlists] { return playlists->selectedPlaylistId(); };
    link.loadPlaylists = [repository](QJsonArray usable) {
        return repository->applyPlaylists(std::move(usable));
    };
    link.updatePlayList = [playlists](QList<PlayListModel> list) { playlists->updatePlayList(list); };
    // Portal entries that fail to parse are logged and dropped; the rest replace the whole list,
    // in portal order.
    link.replacePlaylists = [playlists](QJsonArray portalPlaylists) {
        QList<PlayListModel> list;
        for (const QJsonValue &entry : portalPlaylists) {
            QString error;
            if (auto record = PlayListModel::fromJson(entry.toObject(), &error))
                list.append(*record);
            else
                qCWarning(lcAppBlocs).noquote() << "a portal playlist is left out:" << error;
        }
        playlists->updatePlayList(list);
    };
    // Removes every record with that id. An unknown id republishes the list unchanged.
    link.removePlaylist = [playlists, records](QString id) {
        QList<PlayListModel> list = records();
        list.removeIf([&id](const PlayListModel &playlist) { return playlist.id == id; });
        playlists->updatePlayList(list);
    };
    // selectPlaylist and showSelection differ only in the second argument to selectPlayList: false
    // and true.
    link.selectPlaylist = [playlists](QString id) { playlists->selectPlayList(id, false); };
    link.showSelection = [playlists](QString id) { playlists->selectPlayList(id, true); };
    link.updateExpired = [user = &m_userBloc](QString expireAt) { user->updateExpired(expireAt); };
    // The content state holder's tasks run on by themselves once started.
    link.loadContents = [content = &m_contentBloc](QString m3uUrl) {
        // The returned task is dropped on purpose, so the repository's call returns before the
        // load ends.
        [[maybe_unused]] auto loading = content->loadContents(m3uUrl);
    };
    link.clearContents = [content = &m_contentBloc] { [[maybe_unused]] auto clearing = content->clear(); };
    // The link is moved into the repository; the destructor later replaces it with an empty one.
    m_playlistRepository.setStateLink(std::move(link));
}
