#pragma once

#include "models/contents_type.h"
#include "models/program_model.h"
#include "models/provider_account.h"

#include <QList>
#include <QString>

#include <variant>

struct LoadContents {
    ProviderAccount account; // an M3U account loads its playlist file, any other the player API
};
struct SearchContentTitle {
    QString searchTitle;
};
struct ClearContentSearch {};
struct LikedContent {
    ContentsType contentType;
    QString id;
    bool liked;
};
struct WatchedContent {
    ContentsType contentType;
    QString id;
};
struct AddToContinueMovies {
    QString id;
    double progress; // fraction 0 to 1
};
// The playlists whose stores are cleared come from the bloc's playlist source (the screen context's
// playlist state).
struct ClearLocalContent {
    ContentsType contentType;
};
struct SelectChannel {
    bool isCategory;
    int index;
};
struct UpdatePrograms {
    QList<ProgramPtr> programs;
};
struct SelectProgram {
    int index;
};
struct ClearContents {};

using ContentEvent = std::variant<LoadContents, SearchContentTitle, ClearContentSearch, LikedContent,
                                  WatchedContent, AddToContinueMovies, ClearLocalContent, SelectChannel,
                                  UpdatePrograms, SelectProgram, ClearContents>;
