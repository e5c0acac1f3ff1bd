/*
 * Generates every answer the demo provider sends, as compact JSON or an M3U playlist: the login
 * record, the category lists, the movie, series and channel lists, per-title details and the full
 * playlist. Every name and rating comes from hashing the options' seed with a fixed salt per item,
 * and every "added" time is built on a constant, so the same options always give byte-for-byte the
 * same answers. Lists and lookups meet on shared id arithmetic: stream and series ids are a base
 * plus an index, and category ids are the kind times 1000 plus one plus a slot, so categoryOf()
 * always names an id that categories() lists.
 */
#include "demo_catalogue.h"

#include "demo_vod.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Word pool for generated titles; name() indexes it with a hash modulo its size, so reordering or
// adding words changes every title for a given seed.
const char *const kWords[] = {"Red",   "Blue",  "Night", "Storm",  "River",  "Silent", "Golden", "Lost",
                              "City",  "Wild",  "Star",  "Ocean",  "Iron",   "Secret", "Last",   "Winter",
                              "Fire",  "Glass", "Stone", "Shadow", "Summer", "Broken", "Dark",   "Bright",
                              "North", "Echo",  "Crown", "Harbor", "Velvet", "Signal", "Orbit",  "Meadow"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// Scrambles two 32-bit words into one; pure, so the same seed and salt always yield the same hash,
// and feeding the result back in gives the next word of a name.
quint32 mix(quint32 a, quint32 b)
{
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// The three id ranges are what vodInfo() and seriesInfo() subtract to get back to a list index;
// movies start at 1000 so their ids never meet the low channel and series ids.
constexpr qint64 kMovieBase = 1000;   // movie stream ids start here
constexpr qint64 kChannelBase = 1;    // live stream ids
constexpr qint64 kSeriesBase = 1;     // series ids
constexpr qint64 kAdded = 1700000000; // a fixed "added" time keeps answers reproducible

// Serialises without whitespace; anything that is not an array goes through toObject().
QByteArray compact(const QJsonValue &v)
{
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

DemoCatalogue::DemoCatalogue(const DemoOptions &options, QString baseUrl)
    : m_o(options), m_base(std::move(baseUrl))
{
}

// Builds `words` space-separated words, each chosen by the running hash; for example words == 2
// gives two words such as "Storm Orbit" depending on seed and salt.
QString DemoCatalogue::name(quint32 salt, int words) const
{
    QStringList parts;
    // The seed joins every hash, so two providers started with different seeds give different
    // catalogues.
    quint32 h = mix(m_o.seed, salt);
    for (int i = 0; i < words; ++i) {
        parts << QString::fromLatin1(kWords[h % kWordCount]);
        h = mix(h, quint32(i) + 1);
    }
    return parts.join(QLatin1Char(' '));
}

// The id goes into the query string, which is what lets each title ask for a picture of its own.
QString DemoCatalogue::picture(const char *file, qint64 id) const
{
    return m_base + QStringLiteral("/images/") + QLatin1String(file) + QStringLiteral("?id=") +
           QString::number(id);
}

int DemoCatalogue::categoryCount(int kind) const
{
    // Kind 0 counts movies, 1 series, anything else channels.
    const int items = kind == 0 ? m_o.movies : kind == 1 ? m_o.series : m_o.channels;
    if (m_o.vodVariety && kind < 2)
        return demo_vod::categoryCount(kind, items);
    // Live line-ups reach 500 categories at 20,000 channels.
    const int per = kind == 2 ? 40 : 400;
    // Worked numbers: 20,000 channels / 40 = 500, the live cap; 1,000 movies / 400 = 2; 100,000
    // movies / 400 = 250, cut to 100; 10 movies / 400 = 0, raised to the floor of 2; no items
    // gives 0 categories.
    return std::clamp(items / per, items > 0 ? 2 : 0, kind == 2 ? 500 : 100);
}

QString DemoCatalogue::categoryOf(int kind, qint64 index) const
{
    // max(1, ...) keeps the modulo defined when a kind has no categories. Items go round-robin:
    // kind 2 with 3 categories puts index 7 in 2000 + 1 + 7 % 3 = 2002.
    const int count = std::max(1, categoryCount(kind));
    return QString::number(kind * 1000 + 1 + index % count);
}

int DemoCatalogue::seasonLength(qint64 seriesIndex, int season) const
{
    return m_o.vodVariety ? demo_vod::seasonLength(m_o.episodes, seriesIndex, season) : m_o.episodes;
}

// Packs series, season and episode into one id; series 3, season 2, episode 5 gives 1,030,205. Two
// episodes share an id only if a season or episode number reaches 100.
qint64 DemoCatalogue::episodeId(qint64 seriesId, int season, int episode)
{
    return 1000000 + seriesId * 10000 + season * 100 + episode;
}

QByteArray DemoCatalogue::login(const QDateTime &serverNow) const
{
    // `serverNow` is the provider's wall clock; in another time zone its instant is that much earlier.
    const qint64 now = serverNow.toSecsSinceEpoch() - m_o.zoneOffset;
    // An expired account ends one day before now, an active one a year after.
    const qint64 exp = m_o.expired ? now - 86400 : now + 86400 * 365;
    QJsonObject user{{"username", m_o.user},
                     {"password", m_o.password},
                     {"message", "Welcome to the demo provider"},
                     {"auth", 1},
                     {"status", m_o.expired ? "Expired" : "Active"},
                     {"exp_date", QString::number(exp)},
                     {"is_trial", "0"},
                     {"active_cons", "0"},
                     {"created_at", QString::number(kAdded)},
                     {"max_connections", "1"},
                     {"allowed_output_formats", QJsonArray{"m3u8", "ts"}}};
    // Host and port of the server record are taken from the base address the catalogue was given.
    const QUrl base(m_base);
    QJsonObject server{
        {"url", base.host()},   {"port", QString::number(base.port())},
        {"https_port", "443"},  {"server_protocol", "http"},
        {"rtmp_port", "8880"},  {"timezone", "UTC"},
        {"timestamp_now", now}, {"time_now", serverNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"process", true}};
    return compact(QJsonObject{{"user_info", user}, {"server_info", server}});
}

QByteArray DemoCatalogue::categories(int kind) const
{
    // Indexed by kind, so kind must be 0, 1 or 2 here.
    static const char *const kKinds[] = {"Movies", "Series", "Live"};
    QJsonArray list;
    const int count = categoryCount(kind);
    for (int i = 0; i < count; ++i) {
        const qint64 id = kind * 1000 + 1 + i;
        // The last category is the adult one, but only when there are more than two; with two or
        // fewer, every category gets a generated name.
        const bool adult = i == count - 1 && count > 2;
        // One id in five (i % 5 == 3) goes out as a JSON number, the rest as strings, so a reader
        // of this list meets both forms.
        QJsonObject c{{"category_id", i % 5 == 3 ? QJsonValue(double(id)) : QJsonValue(QString::number(id))},
                      {"category_name", adult ? QStringLiteral("Adult %1").arg(QLatin1String(kKinds[kind]))
                                              : name(quint32(kind * 7919 + i), 1) + QLatin1Char(' ') +
                                                    QLatin1String(kKinds[kind]) + QLatin1Char(' ') +
                                                    QString::number(i + 1)},
                      {"parent_id", 0}};
        list.append(c);
    }
    return compact(list);
}

QString DemoCatalogue::movieName(qint64 i) const
{
    // Year cycles through 1990..2024: index 36 gives 1990 + 36 % 35 = 1991.
    const QString plain = name(quint32(kMovieBase + i) * 3, 2) + QStringLiteral(" (") +
                          QString::number(1990 + i % 35) + QLatin1Char(')');
    return m_o.vodVariety ? demo_vod::movieTitle(plain, i) : plain;
}

QByteArray DemoCatalogue::movies() const
{
    QJsonArray list;
    for (qint64 i = 0; i < m_o.movies; ++i) {
        const qint64 id = kMovieBase + i;
        // The hash modulo 100, divided by 10, gives ratings from 0.0 to 9.9; vodInfo() computes
        // the same value for the same id.
        const double rating = double(mix(m_o.seed, quint32(id)) % 100) / 10.0;
        // Several fields alternate their JSON types by index: the rating is a number every third
        // movie, is_adult a number for odd indices, and one movie in four carries a trailer.
        QJsonObject m{{"num", double(i + 1)},
                      {"name", movieName(i)},
                      {"stream_type", "movie"},
                      {"stream_id", double(id)},
                      {"stream_icon", picture("cover.jpg", id)},
                      {"rating", i % 3 == 0 ? QJsonValue(rating) : QJsonValue(QString::number(rating))},
                      {"rating_5based", rating / 2.0},
                      {"added", QString::number(kAdded + i * 60)},
                      {"is_adult", i % 2 ? QJsonValue(0) : QJsonValue("0")},
                      {"category_id", categoryOf(0, i)},
                      {"custom_sid", QJsonValue::Null},
                      {"direct_source", ""}};
        if (i % 10 != 9) // a few answers leave the extension out
            m.insert("container_extension", "mp4");
        if (i % 4 == 0)
            m.insert("trailer", "dQw4w9WgXcQ");
        list.append(m);
    }
    return compact(list);
}

QByteArray DemoCatalogue::series() const
{
    QJsonArray list;
    for (qint64 i = 0; i < m_o.series; ++i) {
        const qint64 id = kSeriesBase + i;
        // Series ids start at 1, so the salt id * 5 + 1 here differs from the movie and channel
        // salts and the three kinds get unrelated names.
        QJsonObject s{{"num", double(i + 1)},
                      {"name", name(quint32(id) * 5 + 1, 2) + QStringLiteral(" Show")},
                      {"series_id", double(id)},
                      {"cover", picture("cover.jpg", id)},
                      {"plot", "A demo series."},
                      {"cast", ""},
                      {"director", QJsonValue::Null},
                      {"genre", "Drama"},
                      {"releaseDate", "2020-01-01"},
                      {"last_modified", QString::number(kAdded)},
                      {"rating", QString::number(double(i % 10) + 0.5)},
                      {"rating_5based", (double(i % 10) + 0.5) / 2},
                      {"backdrop_path", QJsonArray()},
                      {"youtube_trailer", i % 2 ? "" : "dQw4w9WgXcQ"},
                      {"episode_run_time", "1"},
                      {"category_id", categoryOf(1, i)}};
        list.append(s);
    }
    return compact(list);
}

QByteArray DemoCatalogue::channels() const
{
    QJsonArray list;
    for (qint64 i = 0; i < m_o.channels; ++i) {
        const qint64 id = kChannelBase + i;
        // Odd indices send stream_id as a number and even ones as a string; every third channel (i
        // % 3 == 0) has no EPG id, and even ones have a three-day archive.
        QJsonObject c{
            {"num", double(i + 1)},
            {"name", name(quint32(id) * 7 + 2, 1) + QStringLiteral(" TV ") + QString::number(id)},
            {"stream_type", "live"},
            {"stream_id", i % 2 ? QJsonValue(double(id)) : QJsonValue(QString::number(id))},
            {"stream_icon", picture("logo.png", id)},
            {"epg_channel_id", i % 3 ? QJsonValue(QStringLiteral("ch%1.demo").arg(id)) : QJsonValue::Null},
            {"added", QString::number(kAdded)},
            {"is_adult", "0"},
            {"category_id", categoryOf(2, i)},
            {"custom_sid", ""},
            {"tv_archive", i % 2 == 0 ? 1 : 0},
            {"direct_source", ""},
            {"tv_archive_duration", i % 2 == 0 ? QJsonValue("3") : QJsonValue(0)}};
        list.append(c);
    }
    return compact(list);
}

QByteArray DemoCatalogue::vodInfo(qint64 id) const
{
    // Ids outside the generated movies get an empty body rather than JSON.
    const qint64 i = id - kMovieBase;
    if (i < 0 || i >= m_o.movies)
        return {};
    QJsonObject info{{"movie_image", picture("cover.jpg", id)},
                     {"tmdb_id", "0"},
                     {"name", name(quint32(id) * 3, 2)},
                     {"plot", "A demo movie made of a test pattern."},
                     {"cast", "Nobody"},
                     {"director", "Nobody"},
                     {"genre", "Demo"},
                     {"releasedate", "2020-01-01"},
                     {"youtube_trailer", i % 4 == 0 ? "dQw4w9WgXcQ" : ""},
                     {"duration_secs", 60},
                     {"duration", "00:01:00"},
                     {"rating", "7.5"},
                     {"backdrop_path", QJsonArray{picture("cover.jpg", id)}}};
    // With variety on, the whole info object is replaced, passing the same rating the movie list
    // shows.
    if (m_o.vodVariety)
        info = demo_vod::movieInfo(i, movieName(i), picture("cover.jpg", id),
                                   double(mix(m_o.seed, quint32(id)) % 100) / 10.0);
    QJsonObject data{{"stream_id", double(id)},
                     {"name", name(quint32(id) * 3, 2)},
                     {"added", QString::number(kAdded)},
                     {"category_id", categoryOf(0, i)},
                     {"container_extension", "mp4"},
                     {"custom_sid", QJsonValue::Null},
                     {"direct_source", ""}};
    return compact(QJsonObject{{"info", info}, {"movie_data", data}});
}

QByteArray DemoCatalogue::seriesInfo(qint64 id) const
{
    const qint64 i = id - kSeriesBase;
    if (i < 0 || i >= m_o.series)
        return {};
    const QString title = name(quint32(id) * 5 + 1, 2) + QStringLiteral(" Show");
    QJsonArray seasons;
    QJsonObject episodes;
    // Seasons are listed for every season count even when episodes is 0; only the episodes map is
    // left out then.
    for (int s = 1; s <= m_o.seasons; ++s) {
        // Providers name a season's date either way.
        seasons.append(QJsonObject{{"air_date", "2020-01-01"},
                                   {"releaseDate", QStringLiteral("%1-09-01").arg(2015 + s)},
                                   {"episode_count", seasonLength(i, s)},
                                   {"id", double(id * 100 + s)},
                                   {"name", QStringLiteral("Season %1").arg(s)},
                                   {"overview", ""},
                                   {"season_number", s},
                                   {"cover", picture("cover.jpg", id * 100 + s)},
                                   {"cover_big", picture("cover.jpg", id * 100 + s)}});
        QJsonArray list;
        for (int e = 1; e <= seasonLength(i, s); ++e) {
            const qint64 eid = episodeId(id, s, e);
            QJsonObject info{{"duration_secs", 60}, {"duration", "00:01:00"}, {"plot", ""}};
            // Every third episode has no picture and every fourth no title, so a reader sees both
            // gaps.
            if (e % 3 != 0)
                info.insert("movie_image", picture("cover.jpg", eid));
            // The episode id goes out as a string, while season and episode numbers are JSON
            // numbers.
            QJsonObject ep{{"id", QString::number(eid)},
                           {"episode_num", e},
                           {"title", e % 4 == 0 ? QString()
                                                : QStringLiteral("%1 - S%2E%3")
                                                      .arg(title)
                                                      .arg(s, 2, 10, QLatin1Char('0'))
                                                      .arg(e, 2, 10, QLatin1Char('0'))},
                           {"container_extension", "mp4"},
                           {"info", info},
                           {"custom_sid", QJsonValue::Null},
                           {"added", QString::number(kAdded)},
                           {"season", s},
                           {"direct_source", ""}};
            list.append(ep);
        }
        // With no episodes asked for, the episodes object stays empty instead of holding empty
        // season lists.
        if (m_o.episodes > 0)
            episodes.insert(QString::number(s), list);
    }
    QJsonObject info{{"name", title},         {"cover", picture("cover.jpg", id)}, {"plot", "A demo series."},
                     {"genre", "Drama"},      {"releaseDate", "2020-01-01"},       {"rating", "8"},
                     {"youtube_trailer", ""}, {"category_id", categoryOf(1, i)}};
    return compact(QJsonObject{{"seasons", seasons}, {"info", info}, {"episodes", episodes}});
}

QByteArray DemoCatalogue::m3u(const QString &output) const
{
    // Only "m3u8" or "hls" ask for HLS live addresses; any other output, an empty one included,
    // gives .ts.
    const QString live = output == QLatin1String("m3u8") || output == QLatin1String("hls") ? "m3u8" : "ts";
    // User and password form path segments of every stream address, as the live, movie and series
    // routes expect.
    const QString account = m_o.user + QLatin1Char('/') + m_o.password + QLatin1Char('/');
    QByteArray text = "#EXTM3U\n";
    auto entry = [&text](const QString &tvgName, const QString &logo, const QString &group,
                         const QString &address) {
        // The display name is written twice, once in tvg-name and again after the comma, followed
        // by the address on its own line.
        text += QStringLiteral(
                    "#EXTINF:-1 tvg-id=\"\" tvg-name=\"%1\" tvg-logo=\"%2\" group-title=\"%3\",%1\n%4\n")
                    .arg(tvgName, logo, group, address)
                    .toUtf8();
    };
    for (qint64 i = 0; i < m_o.channels; ++i) {
        const qint64 id = kChannelBase + i;
        entry(name(quint32(id) * 7 + 2, 1) + QStringLiteral(" TV ") + QString::number(id),
              picture("logo.png", id), QStringLiteral("Live ") + categoryOf(2, i),
              m_base + QStringLiteral("/live/") + account + QString::number(id) + QLatin1Char('.') + live);
    }
    for (qint64 i = 0; i < m_o.movies; ++i) {
        const qint64 id = kMovieBase + i;
        entry(name(quint32(id) * 3, 2), picture("cover.jpg", id),
              QStringLiteral("Movies ") + categoryOf(0, i),
              m_base + QStringLiteral("/movie/") + account + QString::number(id) + QStringLiteral(".mp4"));
    }
    for (qint64 i = 0; i < m_o.series; ++i) {
        const qint64 id = kSeriesBase + i;
        const QString title = name(quint32(id) * 5 + 1, 2) + QStringLiteral(" Show");
        for (int s = 1; s <= m_o.seasons; ++s) {
            // One playlist entry per episode, using the same seasonLength() and episodeId() as
            // seriesInfo(), so the playlist and the series details list the same episodes under
            // the same ids.
            for (int e = 1; e <= seasonLength(i, s); ++e) {
                entry(QStringLiteral("%1 S%2 E%3")
                          .arg(title)
                          .arg(s, 2, 10, QLatin1Char('0'))
                          .arg(e, 2, 10, QLatin1Char('0')),
                      picture("cover.jpg", id), QStringLiteral("Series ") + categoryOf(1, i),
                      m_base + QStringLiteral("/series/") + account + QString::number(episodeId(id, s, e)) +
                          QStringLiteral(".mp4"));
            }
        }
    }
    return text;
}
