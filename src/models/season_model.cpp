/*
 * Reads one season object into a shared SeasonModel and writes its four texts back.
 */
#include "models/season_model.h"

#include "models/json_fields.h"

std::shared_ptr<SeasonModel> SeasonModel::fromJson(const QJsonObject &object, QString *error)
{
    json_fields::Reader r(object);
    auto record = std::make_shared<SeasonModel>();
    record->title = r.requiredText(QLatin1String("name"), QStringLiteral("Unknown"));
    record->cover = r.requiredText(QLatin1String("cover"), QString());
    // The season number is read with text(), not requiredText() like the other three fields.
    record->number = r.text(QLatin1String("season_number"));
    record->releaseDate = r.requiredText(QLatin1String("releaseDate"), QString());
    // overview and cover_big are only checked, not kept.
    r.checkText(QLatin1String("overview"));
    r.checkText(QLatin1String("cover_big"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return nullptr;
    }
    return record;
}

QJsonObject SeasonModel::toJson() const
{
    // Written as title and number, not as the name and season_number fromJson reads.
    return {{QStringLiteral("title"), title},
            {QStringLiteral("cover"), cover},
            {QStringLiteral("number"), number},
            {QStringLiteral("releaseDate"), releaseDate}};
}
