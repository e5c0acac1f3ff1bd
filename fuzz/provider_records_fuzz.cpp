#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/episod_model.h"
#include "models/json_fields.h"
#include "models/program_model.h"
#include "models/season_model.h"
#include "repositories/content/json_array_reader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

enum class Answer { Categories, Movies, Series, Channels, SeriesDetails, Guide, Count };

// A list answer read element by element the way the catalogue is: a category from its provider keys,
// a movie or series from its provider keys renamed to the record's, a channel as it comes.
void readList(QByteArrayView text, Answer kind)
{
    qsizetype elements = 0;
    const auto result = JsonArrayReader::read(text, [&](const QJsonObject &src, bool isObject) {
        ++elements;
        if (!isObject) {
            return;
        }
        switch (kind) {
        case Answer::Categories: {
            const auto c = CategoryModel::fromJson(
                {{QStringLiteral("id"), json_fields::textForm(src.value(QLatin1String("category_id")))},
                 {QStringLiteral("title"), src.value(QLatin1String("category_name"))}});
            if (c)
                FUZZ_CHECK(CategoryModel::fromJson(c->toJson()));
            break;
        }
        case Answer::Movies:
        case Answer::Series: {
            const bool movies = kind == Answer::Movies;
            QJsonObject normal = src;
            normal.insert(QStringLiteral("id"), src.value(QLatin1String(movies ? "stream_id" : "series_id")));
            normal.insert(QStringLiteral("title"), src.value(QLatin1String("name")));
            normal.insert(QStringLiteral("icon"), src.value(QLatin1String(movies ? "stream_icon" : "cover")));
            normal.insert(QStringLiteral("extension"), src.value(QLatin1String("container_extension")));
            normal.insert(QStringLiteral("trailer"), src.value(QLatin1String(movies ? "trailer" : "youtube_trailer")));
            if (const auto c = ContentModel::fromJson(normal))
                (void)c->toJson();
            break;
        }
        case Answer::Channels:
            if (const auto c = ChannelModel::fromJson(src))
                (void)c->toJson();
            break;
        default:
            break;
        }
    });
    if (result == JsonArrayReader::Result::Array) {
        // A well-formed list is one QJsonDocument can read too, with as many elements.
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
        FUZZ_CHECK(document.isArray());
        FUZZ_CHECK(document.array().size() == elements);
    }
}

// A series' details: seasons, and episodes keyed by season number, each with an info object.
void readSeriesDetails(const QJsonObject &details)
{
    for (const QJsonValue &v : details.value(QLatin1String("seasons")).toArray()) {
        if (const auto season = v.isObject() ? SeasonModel::fromJson(v.toObject()) : nullptr)
            (void)season->toJson();
    }
    const QJsonObject episodes = details.value(QLatin1String("episodes")).toObject();
    for (auto it = episodes.begin(); it != episodes.end(); ++it) {
        bool ok = false;
        (void)it.key().toLongLong(&ok);
        for (const QJsonValue &v : it.value().toArray()) {
            QJsonObject episode = v.toObject();
            const QJsonObject info = episode.value(QLatin1String("info")).toObject();
            episode.insert(QStringLiteral("series_id"), QStringLiteral("1"));
            episode.insert(QStringLiteral("movie_image"), info.value(QLatin1String("movie_image")));
            if (const auto record = EpisodModel::fromJson(episode))
                (void)record->toJson();
        }
    }
    // A movie's details carry an info object and a movie_data object.
    (void)ContentModel::fromJson(details.value(QLatin1String("movie_data")).toObject());
}

// A channel's guide: listings with local start and end times that become time stamps.
void readGuide(const QJsonObject &guide)
{
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (const QJsonValue &v : guide.value(QLatin1String("epg_listings")).toArray()) {
        QJsonObject entry = v.toObject();
        const QDateTime start = QDateTime::fromString(entry.value(QLatin1String("start")).toString(), pattern);
        const QDateTime stop = QDateTime::fromString(entry.value(QLatin1String("end")).toString(), pattern);
        if (!start.isValid() || !stop.isValid())
            continue;
        entry.insert(QStringLiteral("start_timestamp"), QString::number(start.toMSecsSinceEpoch() / 1000));
        entry.insert(QStringLiteral("stop_timestamp"), QString::number(stop.toMSecsSinceEpoch() / 1000));
        if (const auto program = ProgramModel::fromJson(entry))
            (void)program->toJson();
    }
}

} // namespace

// A provider's answers. The first byte picks the answer ('0' categories, '1' movies, '2' series,
// '3' channels, '4' details, '5' guide); the rest is its body.
int fuzzProviderRecords(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = Answer(data[0] % int(Answer::Count));
    const QByteArrayView text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (kind) {
    case Answer::SeriesDetails:
    case Answer::Guide: {
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
        if (!document.isObject())
            return 0;
        kind == Answer::Guide ? readGuide(document.object()) : readSeriesDetails(document.object());
        break;
    }
    default:
        readList(text, kind);
    }
    return 0;
}
