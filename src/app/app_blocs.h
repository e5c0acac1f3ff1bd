#pragma once

#include "app/playlist_session.h"
#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"
#include "blocs/localization/localization_bloc.h"
#include "blocs/parental/locked_categories.h"
#include "blocs/playlist/playlist_bloc.h"
#include "blocs/theme/theme_bloc.h"
#include "blocs/user/user_bloc.h"

class ServiceRegistry;

// The state holders of the whole run, created in the order the screens receive them, their links to each
// other, and the playlist session that drives them.
class AppBlocs {
public:
    explicit AppBlocs(ServiceRegistry &registry);
    AppBlocs(const AppBlocs &) = delete;
    AppBlocs &operator=(const AppBlocs &) = delete;

    LocalizationBloc &localizationBloc() { return m_localizationBloc; }
    ThemeBloc &themeBloc() { return m_themeBloc; }
    PlayListBloc &playListBloc() { return m_playListBloc; }
    EpisodsBloc &episodsBloc() { return m_episodsBloc; }
    UserBloc &userBloc() { return m_userBloc; }
    ContentBloc &contentBloc() { return m_contentBloc; }
    LockedCategories &lockedCategories() { return m_lockedCategories; }
    PlaylistSession &playlistSession() { return m_playlistSession; }

private:
    LocalizationBloc m_localizationBloc;
    ThemeBloc m_themeBloc;
    PlayListBloc m_playListBloc;
    EpisodsBloc m_episodsBloc;
    UserBloc m_userBloc;
    ContentBloc m_contentBloc;
    LockedCategories m_lockedCategories;
    // Last: it publishes into the state holders above and goes before them.
    PlaylistSession m_playlistSession;
};
