#pragma once

#include "models/content_model.h"

#include <QJsonObject>
#include <QString>

#include <variant>

struct LoadEpisods {
    ContentPtr content;
    QJsonObject details; // the series details answer
};
struct WatchedEpisod {
    QString id; // series id + "-" + episode id
};
struct SelectEpisod {
    bool isSeason;
    int index;
};
struct SearchEpisodsTitle {
    QString searchTitle;
};
struct ClearEpisods {};
struct AddToContinueEpisods {
    QString id; // series id + ":" + episode id
    double progress;
};

using EpisodsEvent = std::variant<LoadEpisods, WatchedEpisod, SelectEpisod, SearchEpisodsTitle, ClearEpisods,
                                  AddToContinueEpisods>;
