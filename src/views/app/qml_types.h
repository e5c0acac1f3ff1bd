/*
 * Declares eight holder structs, each making one core state class known to QML under its own class
 * name as a foreign, uncreatable type: QML may name the type and use objects handed to it, but
 * creating one is refused with the given reason.
 */
#pragma once

// Makes the state holders of the core library known to QML by name; the application creates them.
#include "blocs/content/content_bloc.h"
#include "blocs/episods/episods_bloc.h"
#include "blocs/localization/localization_bloc.h"
#include "blocs/parental/locked_categories.h"
#include "blocs/playlist/playlist_bloc.h"
#include "blocs/user/user_bloc.h"
#include "blocs/theme/theme_bloc.h"
#include "app/playlist_session.h"

#include <QtQml/qqml.h>

// The holder is a Q_GADGET only so the registration macros are seen; it carries no data of its
// own.
struct ThemeBlocForeign {
    Q_GADGET
    QML_FOREIGN(ThemeBloc)
    QML_NAMED_ELEMENT(ThemeBloc)
    QML_UNCREATABLE("owned by the application")
};

struct LocalizationBlocForeign {
    Q_GADGET
    QML_FOREIGN(LocalizationBloc)
    QML_NAMED_ELEMENT(LocalizationBloc)
    QML_UNCREATABLE("owned by the application")
};

struct PlaylistSessionForeign {
    Q_GADGET
    QML_FOREIGN(PlaylistSession)
    QML_NAMED_ELEMENT(PlaylistSession)
    QML_UNCREATABLE("owned by the application")
};

// The QML name keeps the class's spelling, PlayListBloc with a capital L, unlike PlaylistSession.
struct PlayListBlocForeign {
    Q_GADGET
    QML_FOREIGN(PlayListBloc)
    QML_NAMED_ELEMENT(PlayListBloc)
    QML_UNCREATABLE("owned by the application")
};

struct UserBlocForeign {
    Q_GADGET
    QML_FOREIGN(UserBloc)
    QML_NAMED_ELEMENT(UserBloc)
    QML_UNCREATABLE("owned by the application")
};

struct ContentBlocForeign {
    Q_GADGET
    QML_FOREIGN(ContentBloc)
    QML_NAMED_ELEMENT(ContentBloc)
    QML_UNCREATABLE("owned by the application")
};

struct EpisodsBlocForeign {
    Q_GADGET
    QML_FOREIGN(EpisodsBloc)
    QML_NAMED_ELEMENT(EpisodsBloc)
    QML_UNCREATABLE("owned by the application")
};

struct LockedCategoriesForeign {
    Q_GADGET
    QML_FOREIGN(LockedCategories)
    QML_NAMED_ELEMENT(LockedCategories)
    QML_UNCREATABLE("owned by the application")
};
