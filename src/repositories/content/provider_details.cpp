/*
 * Reads a provider's JSON details answers into capped text fields, plus the seasons and episodes
 * of a series. `readMovie` and `readSeries` parse the bytes with `objectOf`, and `readInfo` reads
 * the "info" map field by field. For a series, `readEpisods` orders seasons by their numeric keys,
 * makes up the seasons the provider does not describe, and fills each episode's missing title and
 * picture from its season or from the series. When any season or episode cannot be read,
 * `readSeries` drops both lists and keeps only the reason, while the info read before stays.
 */
#include "repositories/content/provider_details.h"

#include "models/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>

namespace provider_details {

// Worked example: with max 5, "abcdefg" keeps 4 characters and gives "abcd…", 5 in all. If the
// fourth kept unit is a high surrogate, only 3 are kept and the result is 4 long.
QString capped(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = max - 1;
    // Never keep half of a surrogate pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

namespace {

// An address longer than the limit becomes empty rather than cut, because a shortened address
// would name some other resource.
QString address(const QString &text)
{
    return text.size() <= kMaxAddress ? text : QString();
}

// Text that is not valid JSON, or whose top level is an array, gives an empty object. `readInfo`
// treats that as an answer without "info", and `readEpisods` reports it as having no seasons list.
QJsonObject objectOf(const QByteArray &answer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// One field of "info": "" when missing or null; false for a value that is not text.
bool readText(const QJsonObject &info, QLatin1String key, qsizetype max, QString &into)
{
    const QJsonValue value = info.value(key);
    if (value.isUndefined() || value.isNull()) {
        into.clear();
        return true;
    }
    // A number, bool, array or object here counts as a failed read, and `into` is left as it was.
    if (!value.isString())
        return false;
    into = capped(value.toString(), max);
    return true;
}

// The first of two keys that is present, as `readText` reads it.
bool readEither(const QJsonObject &info, QLatin1String first, QLatin1String second, qsizetype max,
                QString &into)
{
    const QJsonValue value = info.value(first);
    // The second key is read only when the first is missing or null. A first key holding a
    // non-text value is still the one read, so the read fails.
    return readText(info, value.isUndefined() || value.isNull() ? second : first, max, into);
}

DetailsInfo readInfo(const QJsonObject &answer)
{
    DetailsInfo out;
    // A missing "info" key leaves `present` false. An "info" that is not an object sets `present`
    // but leaves `fieldsRead` at 0, so `readable()` is false.
    if (answer.isEmpty() || !answer.contains(QLatin1String("info")))
        return out;
    out.present = true;
    const QJsonValue infoValue = answer.value(QLatin1String("info"));
    if (!infoValue.isObject())
        return out;
    const QJsonObject info = infoValue.toObject();
    // A braced initializer evaluates its elements left to right, and every one of them runs. A
    // field after a failed one is therefore still filled, but `fieldsRead` counts only the leading
    // run of successes. Example: if "cast" is a number, read is {t,t,t,f,…}, so fieldsRead is 3,
    // yet a text "duration" is still stored.
    const bool read[] = {
        readEither(info, QLatin1String("description"), QLatin1String("plot"), kMaxPlot, out.plot),
        readText(info, QLatin1String("youtube_trailer"), kMaxTrailer, out.trailer),
        readEither(info, QLatin1String("releasedate"), QLatin1String("releaseDate"), kMaxShort,
                   out.releaseDate),
        readText(info, QLatin1String("cast"), kMaxCast, out.cast),
        readText(info, QLatin1String("duration"), kMaxShort, out.duration),
        readText(info, QLatin1String("director"), kMaxName, out.director)};
    // Keeps the number of reads and `DetailsInfo::kFieldCount` in step, so the counting loop
    // cannot run past the array.
    static_assert(std::size(read) == DetailsInfo::kFieldCount);
    while (out.fieldsRead < DetailsInfo::kFieldCount && read[out.fieldsRead])
        ++out.fieldsRead;
    return out;
}

void capSeason(SeasonModel &season)
{
    season.title = capped(season.title, kMaxName);
    season.cover = address(season.cover);
    season.number = capped(season.number, kMaxShort);
    season.releaseDate = capped(season.releaseDate, kMaxShort);
}

void capEpisod(EpisodModel &episod)
{
    episod.title = capped(episod.title, kMaxName);
    episod.icon = address(episod.icon);
    episod.season = capped(episod.season, kMaxShort);
    episod.extension = capped(episod.extension, kMaxShort);
    episod.addedAt = capped(episod.addedAt, kMaxShort);
}

bool readEpisods(const QJsonObject &details, const ContentRef &series, const QString &seasonWord,
                 SeriesDetails &out, QString &error)
{
    const QString seriesId = series.id();

    const QJsonValue seasonsValue = details.value(QLatin1String("seasons"));
    const QJsonValue episodesValue = details.value(QLatin1String("episodes"));
    if (!seasonsValue.isArray() || !episodesValue.isObject()) {
        error = QStringLiteral("the details have no seasons list or no episodes object");
        return false;
    }
    QList<SeasonPtr> provided;
    for (const QJsonValue &v : seasonsValue.toArray()) {
        // A season entry that is not an object aborts the whole read. `error` then holds whatever
        // `fromJson` set, possibly nothing, and `readSeries` supplies a generic reason.
        auto season = v.isObject() ? SeasonModel::fromJson(v.toObject(), &error) : nullptr;
        if (!season)
            return false;
        capSeason(*season);
        provided.append(std::move(season));
    }

    // The episodes object's keys are season numbers. A parsed JSON object has lost its key order, so the
    // seasons follow their numbers (the order providers send them in).
    const QJsonObject episodes = episodesValue.toObject();
    // Numeric ordering matters because `keys()` is sorted as text: "10" comes before "2", but the
    // seasons come out as 2 and then 10.
    QList<std::pair<qint64, QString>> keys;
    for (const QString &key : episodes.keys()) {
        bool ok = false;
        const qint64 number = key.toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("season key %1 is not a number").arg(capped(key, kMaxShort));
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
        // The match is exact text, so a season numbered "1" does not match the key "01" and a
        // season is made up for that key.
        const auto match = std::find_if(provided.cbegin(), provided.cend(),
                                        [&](const SeasonPtr &s) { return s->number == key; });
        if (match != provided.cend()) {
            out.seasons.append(*match);
        } else {
            // A season is made up for a key that has episodes but no description. Its name is
            // `seasonWord`, a space and the key (e.g. "Season 3"), and its cover is the series
            // icon.
            auto season = SeasonModel::fromJson(
                QJsonObject{{QStringLiteral("name"), seasonWord + QLatin1Char(' ') + key},
                            {QStringLiteral("season_number"), double(number)},
                            {QStringLiteral("cover"), series.icon()}});
            capSeason(*season);
            out.seasons.append(std::move(season));
        }
        const QJsonValue list = episodes.value(key);
        if (!list.isArray()) {
            error = QStringLiteral("season %1 holds no episode list").arg(key);
            return false;
        }
        for (const QJsonValue &v : list.toArray()) {
            QJsonObject episode = v.toObject();
            const QJsonValue info = episode.value(QLatin1String("info"));
            if (!v.isObject() || !info.isObject()) {
                error = QStringLiteral("an episode has no info object");
                return false;
            }
            // Without "movie_image", the episode takes the cover of the described season whose
            // number equals its "season" text. Made-up seasons and numeric "season" values never
            // match, and the series icon is the last fallback.
            QJsonValue picture = info.toObject().value(QLatin1String("movie_image"));
            if (picture.isUndefined() || picture.isNull()) {
                const QJsonValue seasonValue = episode.value(QLatin1String("season"));
                const auto cover = std::find_if(provided.cbegin(), provided.cend(), [&](const SeasonPtr &s) {
                    return seasonValue.isString() && s->number == seasonValue.toString();
                });
                picture = cover != provided.cend() ? (*cover)->cover : series.icon();
            }
            QString title = episode.value(QLatin1String("title")).toString();
            if (title.isEmpty()) {
                // An untitled episode becomes "<series title>-<episode_num>", e.g. "Show-3", or
                // "Show-" when there is no number.
                const QJsonValue num = episode.value(QLatin1String("episode_num"));
                title = series.title() + QLatin1Char('-') +
                        (num.isUndefined() ? QString() : json_fields::textForm(num));
            }
            // These inserts replace any values the provider sent under the same keys.
            episode.insert(QStringLiteral("title"), title);
            episode.insert(QStringLiteral("series_id"), seriesId);
            episode.insert(QStringLiteral("movie_image"), picture);
            // The user's marks are the episodes state's to add.
            episode.insert(QStringLiteral("liked"), false);
            episode.insert(QStringLiteral("watched"), false);
            episode.insert(QStringLiteral("progress"), 0.0);
            auto record = EpisodModel::fromJson(episode, &error);
            if (!record)
                return false;
            capEpisod(*record);
            out.episods.append(std::move(record));
        }
    }
    return true;
}

} // namespace

MovieDetails readMovie(const QByteArray &answer)
{
    return MovieDetails{readInfo(objectOf(answer))};
}

SeriesDetails readSeries(const QByteArray &answer, const ContentRef &series, const QString &seasonWord)
{
    const QJsonObject details = objectOf(answer);
    SeriesDetails out;
    out.info = readInfo(details);
    QString error;
    if (!readEpisods(details, series, seasonWord, out, error)) {
        // Both lists are cleared, so a partly read series never reaches the caller. `out.info`
        // keeps what `readInfo` found.
        out.seasons.clear();
        out.episods.clear();
        out.episodsError = error.isEmpty() ? QStringLiteral("the episodes cannot be read") : error;
    }
    return out;
}

} // namespace provider_details
