#pragma once

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/contents_type.h"
#include "models/program_model.h"
#include "models/provider_account.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class ContentProcessStatus {
    INIT,
    LOADING,
    LOADED,
    SELECTED_CATEGORY,
    SELECTED_CONTENT,
    SEARCH,
    SEARCHED,
    LIKE,
    LIKED,
    WATCH,
    WATCHED,
    CLEAR,
    CLEARED,
    UPDATE_PROGRAMS,
    UPDATED_PROGRAMS,
    SELECT_PROGRAM,
    SELECTED_PROGRAM,
};

// One snapshot of the selected playlist's catalogue. Lists compare their records by identity; `programs`
// and `selectedProgramIndex` take no part in equality.
struct ContentState {
    ContentProcessStatus status = ContentProcessStatus::INIT;
    QList<CategoryPtr> movieCategories;
    QList<CategoryPtr> seriesCategories;
    QList<CategoryPtr> channelCategories;
    ContentList movies;
    ContentList series;
    QList<ChannelRef> channels;
    QStringList guideAddresses; // an M3U playlist's guide addresses (its header's); set with the lists
    QString searchTitle;
    int selectedChannelCategoryIndex = -1;
    int selectedChannelIndex = -1;
    std::optional<QList<ProgramPtr>> programs;
    int selectedProgramIndex = -1;
    // The account the lists were loaded with: their play addresses and guides are asked of it.
    ProviderAccount account;

    // The categories of live TV, movies or series; none for another kind.
    QList<CategoryPtr> categoriesOf(ContentsType kind) const
    {
        switch (kind) {
        case ContentsType::movie:
            return movieCategories;
        case ContentsType::series:
            return seriesCategories;
        case ContentsType::channel:
            return channelCategories;
        default:
            return {};
        }
    }

    // A copy with another status; the caller then sets the fields that change.
    ContentState copyWith(ContentProcessStatus newStatus) const
    {
        ContentState next = *this;
        next.status = newStatus;
        return next;
    }

    bool operator==(const ContentState &o) const
    {
        return status == o.status && movieCategories == o.movieCategories &&
               seriesCategories == o.seriesCategories && channelCategories == o.channelCategories &&
               movies == o.movies && series == o.series && channels == o.channels &&
               searchTitle == o.searchTitle &&
               selectedChannelCategoryIndex == o.selectedChannelCategoryIndex &&
               selectedChannelIndex == o.selectedChannelIndex && account == o.account;
    }
};
