#pragma once

#include "models/episod_model.h"
#include "models/season_model.h"

#include <QList>
#include <QString>

enum class EpisodsProcessStatus {
    INIT,
    LOADING,
    FAILED,
    LOADED,
    SELECTED_SEASON,
    SELECTED_EPISOD,
    SEARCH,
    WATCH,
    WATCHED
};

// The open series: its seasons and episodes, the selection and the episode search text. The two indices take
// no part in equality.
struct EpisodsState {
    EpisodsProcessStatus status = EpisodsProcessStatus::INIT;
    QList<SeasonPtr> seasons;
    QList<EpisodPtr> episods;
    QString searchTitle;
    int selectedSeasonIndex = 0;
    int selectedEpisodIndex = -1;

    EpisodsState copyWith(EpisodsProcessStatus newStatus) const
    {
        EpisodsState next = *this;
        next.status = newStatus;
        return next;
    }

    bool operator==(const EpisodsState &o) const
    {
        return status == o.status && seasons == o.seasons && episods == o.episods &&
               searchTitle == o.searchTitle;
    }
};
