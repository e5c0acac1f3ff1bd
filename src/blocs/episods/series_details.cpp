/*
 * Builds season and episode records from a provider's series details JSON and the user's stored
 * marks. read first checks the overall shape and parses the described seasons. It then walks the
 * episodes object's season keys in numeric order, taking the described season for each key or
 * making one named with seasonWord. Each episode object gets its title, series id, picture, marks
 * and resume progress filled in before it becomes a record. The first part that cannot be read
 * stops it with false, leaving in seasons and episods whatever was appended before that.
 */
#include "blocs/episods/series_details.h"

#include "models/json_fields.h"

#include <QJsonArray>

#include <algorithm>

namespace series_details {

bool read(const ContentModel &series, const QJsonObject &details, const Marks &marks,
          const QString &seasonWord, QList<SeasonPtr> &seasons, QList<EpisodPtr> &episods, QString &error)
{
    const QString seriesId = series.id;

    const QJsonValue seasonsValue = details.value(QLatin1String("seasons"));
    const QJsonValue episodesValue = details.value(QLatin1String("episodes"));
    if (!seasonsValue.isArray() || !episodesValue.isObject()) {
        error = QStringLiteral("the details have no seasons list or no episodes object");
        return false;
    }
    QList<SeasonPtr> provided;
    for (const QJsonValue &v : seasonsValue.toArray()) {
        // A non-object entry gives null here and ends the read without fromJson being called.
        auto season = v.isObject() ? SeasonModel::fromJson(v.toObject(), &error) : nullptr;
        if (!season)
            return false;
        provided.append(std::move(season));
    }

    // The episodes object's keys are season numbers. A parsed JSON object has lost its key order, so the
    // seasons follow their numbers (the order providers send them in).
    const QJsonObject episodes = episodesValue.toObject();
    QList<std::pair<qint64, QString>> keys;
    for (const QString &key : episodes.keys()) {
        bool ok = false;
        // Keys come back alphabetical, so "1", "10", "2" sort to 1, 2, 10 here; the stable sort
        // keeps keys with equal numbers, such as "1" and "01", in their alphabetical order.
        const qint64 number = key.toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("season key %1 is not a number").arg(key);
            return false;
        }
        keys.append({number, key});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    for (const auto &numbered : keys) {
        // Named, not bound: clang 14 cannot capture a structured binding in the lambda below.
        const qint64 number = numbered.first;
        const QString &key = numbered.second;
        const auto match = std::find_if(provided.cbegin(), provided.cend(),
                                        [&](const SeasonPtr &s) { return s->number == key; });
        // A key with no described season gets one made from seasonWord, so "Season" and key "3"
        // give "Season 3", with the series icon as its cover.
        if (match != provided.cend()) {
            seasons.append(*match);
        } else {
            seasons.append(SeasonModel::fromJson(
                QJsonObject{{QStringLiteral("name"), seasonWord + QLatin1Char(' ') + key},
                            {QStringLiteral("season_number"), double(number)},
                            {QStringLiteral("cover"), series.icon}}));
        }
        const QJsonValue list = episodes.value(key);
        if (!list.isArray()) {
            error = QStringLiteral("season %1 holds no episode list").arg(key);
            return false;
        }
        for (const QJsonValue &v : list.toArray()) {
            QJsonObject episode = v.toObject();
            const QJsonValue info = episode.value(QLatin1String("info"));
            // toObject gives an empty object for a non-object value, so both checks are needed
            // before info can be trusted to exist.
            if (!v.isObject() || !info.isObject()) {
                error = QStringLiteral("an episode has no info object");
                return false;
            }
            QJsonValue picture = info.toObject().value(QLatin1String("movie_image"));
            // The picture falls back to the cover of the described season whose number equals the
            // episode's "season" text, then to the series icon; a season given as a number matches
            // no described season.
            if (picture.isUndefined() || picture.isNull()) {
                const QJsonValue seasonValue = episode.value(QLatin1String("season"));
                const auto cover = std::find_if(provided.cbegin(), provided.cend(), [&](const SeasonPtr &s) {
                    return seasonValue.isString() && s->number == seasonValue.toString();
                });
                picture = cover != provided.cend() ? (*cover)->cover : series.icon;
            }
            QString title = episode.value(QLatin1String("title")).toString();
            // An untitled episode gets "<series title>-<episode_num>", so "Title" and 4 give
            // "Title-4", or "Title-" when no number is given.
            if (title.isEmpty()) {
                const QJsonValue num = episode.value(QLatin1String("episode_num"));
                title = series.title + QLatin1Char('-') +
                        (num.isUndefined() ? QString() : json_fields::textForm(num));
            }
            const QString episodeId = json_fields::textForm(episode.value(QLatin1String("id")));
            const QString resumeKey = seriesId + QLatin1Char(':') + episodeId;
            double progress = 0.0;
            // An entry matches when its text before the first '-' equals "<series id>:<episode
            // id>", and its progress is the text after the last '-', so "12:345-x-0.5" gives 0.5;
            // the first match wins.
            for (const QString &entry : marks.resume) {
                if (entry.section(QLatin1Char('-'), 0, 0) == resumeKey) {
                    progress = entry.section(QLatin1Char('-'), -1).toDouble();
                    break;
                }
            }
            const QString markKey = seriesId + QLatin1Char('-') + episodeId;
            // insert overwrites the provider's fields, so fromJson reads the filled-in values like
            // any other field.
            episode.insert(QStringLiteral("title"), title);
            episode.insert(QStringLiteral("series_id"), seriesId);
            episode.insert(QStringLiteral("movie_image"), picture);
            episode.insert(QStringLiteral("liked"), marks.liked.contains(markKey));
            episode.insert(QStringLiteral("watched"), marks.seen.contains(markKey));
            episode.insert(QStringLiteral("progress"), progress);
            auto record = EpisodModel::fromJson(episode, &error);
            // One unreadable episode fails the whole series.
            if (!record)
                return false;
            episods.append(std::move(record));
        }
    }
    return true;
}

} // namespace series_details
