/*
 * Converts an episode between a provider's JSON object and EpisodModel. json_fields::Reader
 * handles the fallbacks and type checks, and toJson writes camelCase keys plus any stream headers.
 */
#include "models/episod_model.h"

#include "models/json_fields.h"

std::shared_ptr<EpisodModel> EpisodModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<EpisodModel>();
    record->id = r.requiredText(QLatin1String("id"), QStringLiteral("null"));
    // Any JSON type is accepted in text form, and an absent series_id becomes the text "null".
    record->seriesId = r.text(QLatin1String("series_id"));
    record->title = r.requiredText(QLatin1String("title"), QStringLiteral("Unknown"));
    record->icon = r.requiredText(QLatin1String("movie_image"), QString());
    // A numeric season such as 2 becomes "2"; absent or null gives "1", while an empty text stays
    // empty.
    record->season = r.textOr(QLatin1String("season"), QStringLiteral("1"));
    record->extension = r.requiredText(QLatin1String("container_extension"), QStringLiteral("mp4"));
    record->addedAt = r.requiredText(QLatin1String("added"), QString());
    record->m3uUrl = r.requiredText(QLatin1String("m3u_url"), QString());
    record->liked = r.flag(QLatin1String("liked"));
    record->watched = r.flag(QLatin1String("watched"));
    record->progress = r.real(QLatin1String("progress"));
    // Returns null, with error naming the key, when a required key holds a non-text value.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return nullptr;
    }
    return record;
}

QJsonObject EpisodModel::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
            {QStringLiteral("seriesId"), seriesId},
            {QStringLiteral("title"), title},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("season"), season},
            {QStringLiteral("extension"), extension},
            {QStringLiteral("addedAt"), addedAt},
            {QStringLiteral("m3uUrl"), m3uUrl},
            {QStringLiteral("liked"), liked},
            {QStringLiteral("watched"), watched},
            {QStringLiteral("progress"), progress}};
    headers.addTo(o);
    return o;
}
