#pragma once

#include "blocs/localization/localization_bloc.h"
#include "blocs/playlist/playlist_bloc.h"
#include "blocs/theme/theme_bloc.h"
#include "blocs/user/user_bloc.h"

#include <QString>

#include <functional>

class ServiceRegistry;
class PlaylistRepository;

// The state holders of the whole run, created in the order the screens receive them, and their links to
// the playlist service. The content state holder joins through the catalogue hooks until it is built here.
class AppBlocs {
public:
    explicit AppBlocs(ServiceRegistry &registry);
    ~AppBlocs();
    AppBlocs(const AppBlocs &) = delete;
    AppBlocs &operator=(const AppBlocs &) = delete;

    LocalizationBloc &localizationBloc() { return m_localizationBloc; }
    ThemeBloc &themeBloc() { return m_themeBloc; }
    PlayListBloc &playListBloc() { return m_playListBloc; }
    UserBloc &userBloc() { return m_userBloc; }

    // What the playlist selection does to the catalogues. Set by the content state holder's owner; until
    // then a selection loads no catalogue.
    struct CatalogueHooks {
        // Starts loading and returns at once: "" through the player API, otherwise that M3U address.
        std::function<void(const QString &m3uUrl)> loadContents;
        // Empties the loaded catalogues (the selected playlist was deleted).
        std::function<void()> clearContents;
    };
    void setCatalogueHooks(CatalogueHooks hooks) { m_catalogueHooks = std::move(hooks); }

private:
    void linkPlaylistRepository();

    PlaylistRepository &m_playlistRepository;
    LocalizationBloc m_localizationBloc;
    ThemeBloc m_themeBloc;
    PlayListBloc m_playListBloc;
    UserBloc m_userBloc;
    CatalogueHooks m_catalogueHooks;
};
