#pragma once

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/program_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The records of a provider's answers: the category, movie, series and channel lists, read one element at
// a time, and a channel's guide.
namespace provider_lists {

// What a list answer gave. `isList` decides whether the answer is saved; a list holding an element that
// is not a record `failed` and gives no records.
struct BuiltList {
    bool isList = false;
    bool empty = true;
    bool failed = false;
    ContentList contents; // every row of one catalogue
    QList<ChannelRef> channels;
    QList<CategoryPtr> categories;
};

// The user's favourites, watch history and resume positions, set on the records as they are made.
struct Marks {
    QSet<QString> liked, watched;
    QHash<QString, double> progress;
};

BuiltList buildCategories(const QByteArray &bytes);
BuiltList buildContents(const QByteArray &bytes, bool movies, const Marks &marks);
BuiltList buildChannels(const QByteArray &bytes, const Marks &marks);

struct Guide {
    std::optional<QList<ProgramPtr>> programs; // absent: no guide, or one that cannot be read
    ProgramPtr currentProgram;
};
// A channel's guide answer ("epg_listings" with local start and end times). `nowSecs` picks the current
// programme; `offsetSecs` turns the provider's clock into ours.
Guide readGuide(const QByteArray &body, qint64 nowSecs, qint64 offsetSecs);

} // namespace provider_lists
