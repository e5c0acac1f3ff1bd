#pragma once

#include "models/content_model.h"
#include "models/failure.h"
#include "repositories/content/provider_details.h"

#include <QString>

#include <variant>

struct LoadEpisods {
    ContentRef content;
    Result<SeriesDetails> details; // the provider's details of the series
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
