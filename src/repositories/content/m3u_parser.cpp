#include "repositories/content/m3u_parser.h"

#include "models/mark_codec.h"

#include <QHash>
#include <QSet>

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using View = std::string_view;

constexpr View kMarker = "#EXTINF:-";

// Position of the next line end at or after `from` ("\r\n", "\n" or a lone "\r"), or npos.
size_t lineEnd(View text, size_t from) { return text.find_first_of("\r\n", from); }

// Position just past the line end at `at`.
size_t afterLineEnd(View text, size_t at)
{
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// The first line that is not empty from `from` on (blank lines carry nothing, and "\n\r" line ends make
// one after every line), without its line end.
View nextFilledLine(View text, size_t from)
{
    while (from < text.size()) {
        const size_t end = lineEnd(text, from);
        if (end == View::npos)
            return text.substr(from);
        if (end > from)
            return text.substr(from, end - from);
        from = afterLineEnd(text, end);
    }
    return {};
}

// First match of `attr="value"` in the line; empty optional when the attribute is missing.
std::optional<View> attribute(View line, View attr)
{
    const size_t at = line.find(attr);
    if (at == View::npos)
        return std::nullopt;
    const size_t start = at + attr.size();
    const size_t end = line.find('"', start);
    if (end == View::npos)
        return std::nullopt;
    return line.substr(start, end - start);
}

QString toQString(View v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// The part before the first "," with every double quote removed.
View beforeComma(View v)
{
    const size_t comma = v.find(',');
    return comma == View::npos ? v : v.substr(0, comma);
}

// Position of the first "S" followed by two digits, or npos.
size_t seasonMarker(View name)
{
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        if (name[i] == 'S' && name[i + 1] >= '0' && name[i + 1] <= '9' && name[i + 2] >= '0' &&
            name[i + 2] <= '9')
            return i;
    }
    return View::npos;
}


// Keeps one QString per distinct category text, so that 100,000 records share a few hundred strings.
class Interner {
public:
    const QString &get(View v)
    {
        auto it = m_strings.find(v);
        if (it == m_strings.end())
            it = m_strings.emplace(std::string(v), toQString(v)).first;
        return it->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(View v) const { return std::hash<View>{}(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_strings;
};

CategoryPtr category(const QString &id, const QString &title)
{
    auto c = std::make_shared<CategoryModel>();
    c->id = id;
    c->title = title;
    return c;
}

} // namespace

double M3uParser::progressOf(const QStringList &continueList, const QString &key)
{
    return mark_codec::progressIndex(continueList).value(key, 0.0);
}

M3uCatalogue M3uParser::parse(QByteArrayView utf8Text, const M3uUserLists &lists, const M3uTitles &titles)
{
    M3uCatalogue out;
    const View text(utf8Text.data(), size_t(utf8Text.size()));
    if (text.find("tvg-") == View::npos)
        return out;

    const QSet<QString> favMovies(lists.favoriteMovies.begin(), lists.favoriteMovies.end());
    const QSet<QString> favSeries(lists.favoriteSeries.begin(), lists.favoriteSeries.end());
    const QSet<QString> favEpisods(lists.favoriteEpisods.begin(), lists.favoriteEpisods.end());
    const QSet<QString> favChannels(lists.favoriteChannels.begin(), lists.favoriteChannels.end());
    const QSet<QString> seenMovies(lists.watchedMovies.begin(), lists.watchedMovies.end());
    const QSet<QString> seenSeries(lists.watchedSeries.begin(), lists.watchedSeries.end());
    const QSet<QString> seenEpisods(lists.watchedEpisods.begin(), lists.watchedEpisods.end());
    const QSet<QString> seenChannels(lists.watchedChannels.begin(), lists.watchedChannels.end());
    const QHash<QString, double> movieProgress = mark_codec::progressIndex(lists.continueMovies);
    const QHash<QString, double> episodProgress = mark_codec::progressIndex(lists.continueEpisods);

    Interner strings;
    QSet<QString> movieCategoryIds, seriesCategoryIds, channelCategoryIds;
    // A group becomes a category, titled by its own name, the first time it appears.
    auto noteCategory = [](QSet<QString> &known, QList<CategoryPtr> &categories, const QString &group) {
        if (!known.contains(group)) {
            known.insert(group);
            categories.append(category(group, group));
        }
    };
    QList<SeasonPtr> currentSeasons;
    QList<EpisodPtr> currentEpisods;
    View currentSeriesTitle;
    int currentSeasonValue = -1;
    const QString uncategorized = QStringLiteral("Uncategorized");
    const QString unknown = QStringLiteral("Unknown");
    const QString zeroRating = QStringLiteral("0.0");
    const QString zeroAdded = QStringLiteral("0");
    const QString ts = QStringLiteral("ts");
    const QString mp4 = QStringLiteral("mp4");

    auto diagnose = [&out](qsizetype position, const QString &reason) {
        ++out.skippedEntries;
        if (out.diagnostics.size() < kMaxDiagnostics)
            out.diagnostics.append(QStringLiteral("parsing m3u error %1, %2").arg(position).arg(reason));
    };

    // Finds the next marker at or after `from`: "#EXTINF:-" followed by one digit.
    auto nextMarker = [&text](size_t from) {
        for (;;) {
            const size_t at = text.find(kMarker, from);
            if (at == View::npos)
                return View::npos;
            const size_t digit = at + kMarker.size();
            if (digit < text.size() && text[digit] >= '0' && text[digit] <= '9')
                return at;
            from = at + 1;
        }
    };

    // Growing lists of 100,000 pointers leave big freed blocks that slow every later small allocation down:
    // room for every entry is taken at once.
    qsizetype markers = 0;
    for (size_t at = text.find(kMarker); at != View::npos; at = text.find(kMarker, at + kMarker.size()))
        ++markers;
    out.channels.reserve(markers);
    out.movies.reserve(markers);

    qsizetype position = -1;
    size_t marker = nextMarker(0);
    while (marker != View::npos) {
        ++position;
        const size_t start = marker + kMarker.size() + 1;
        const size_t next = nextMarker(start);
        const View entry = text.substr(start, (next == View::npos ? text.size() : next) - start);
        marker = next;

        // Line ends of every kind: "\r\n" (Windows), "\n" and a lone "\r" (old Mac files).
        const size_t firstBreak = lineEnd(entry, 0);
        if (firstBreak == View::npos) {
            diagnose(position, QStringLiteral("the entry has no address line"));
            continue;
        }
        const View first = entry.substr(0, firstBreak);
        const View address = nextFilledLine(entry, afterLineEnd(entry, firstBreak));
        if (address.empty() || (address.find("http:") == View::npos && address.find("https:") == View::npos))
            continue;

        const View name = attribute(first, "tvg-name=\"").value_or(View());
        const View logo = attribute(first, "tvg-logo=\"").value_or(View());
        const auto groupAttr = attribute(first, "group-title=\"");
        const bool noGroup = !groupAttr || groupAttr->empty();
        const View group = noGroup ? View("Uncategorized") : *groupAttr;
        const QString id = QString::number(position);

        const bool isMovie = address.find("/movie/") != View::npos || address.find("vod") != View::npos ||
                             address.find("=movie") != View::npos;
        if (isMovie) {
            const QString &categoryId = noGroup ? uncategorized : strings.get(group);
            noteCategory(movieCategoryIds, out.movieCategories, categoryId);
            auto movie = std::make_shared<ContentModel>();
            movie->id = id;
            movie->categoryId = categoryId;
            movie->title = name.empty() ? unknown : toQString(name);
            movie->icon = toQString(logo);
            movie->rating = zeroRating;
            movie->addedAt = zeroAdded;
            movie->m3uUrl = toQString(address);
            movie->liked = favMovies.contains(id);
            movie->watched = seenMovies.contains(id);
            movie->progress = movieProgress.value(id, 0.0);
            out.movies.append(std::move(movie));
            continue;
        }

        QString shortGroup;
        {
            const View part = beforeComma(group);
            if (part.find('"') == View::npos) {
                shortGroup = strings.get(part);
            } else {
                std::string cleaned;
                for (char c : part)
                    if (c != '"')
                        cleaned.push_back(c);
                shortGroup = strings.get(cleaned);
            }
        }

        if (address.find("/series/") != View::npos) {
            const size_t markerAt = seasonMarker(name);
            if (markerAt == View::npos) {
                diagnose(position, QStringLiteral("no season marker in the name"));
                continue;
            }
            const View seriesTitle = name.substr(0, markerAt);
            const int seasonValue = (name[markerAt + 1] - '0') * 10 + (name[markerAt + 2] - '0');

            noteCategory(seriesCategoryIds, out.seriesCategories, shortGroup);

            // Episodes of one series follow each other: the identifier is built once per run.
            if (out.series.isEmpty() || seriesTitle != currentSeriesTitle) {
                QString seriesId = toQString(seriesTitle);
                seriesId.remove(QLatin1Char(' '));
                seriesId.remove(QLatin1Char('-'));
                if (out.series.isEmpty() || out.series.last()->id != seriesId) {
                    if (!out.series.isEmpty()) {
                        out.series.last()->seasons = std::move(currentSeasons);
                        out.series.last()->episods = std::move(currentEpisods);
                        currentSeasons = {};
                        currentEpisods = {};
                    }
                    auto series = std::make_shared<ContentModel>();
                    series->id = seriesId;
                    series->categoryId = shortGroup;
                    series->title = seriesTitle.empty() ? unknown : toQString(seriesTitle);
                    series->rating = zeroRating;
                    series->addedAt = zeroAdded;
                    series->liked = favSeries.contains(seriesId);
                    series->watched = seenSeries.contains(seriesId);
                    out.series.append(std::move(series));
                }
                currentSeriesTitle = seriesTitle;
            }
            const QString &seriesId = out.series.last()->id;

            if (currentSeasons.isEmpty() || currentSeasonValue != seasonValue) {
                auto season = std::make_shared<SeasonModel>();
                season->number = QString::number(seasonValue);
                season->title = QStringLiteral("Season ") + season->number;
                currentSeasons.append(std::move(season));
                currentSeasonValue = seasonValue;
            }

            auto episod = std::make_shared<EpisodModel>();
            episod->id = id;
            episod->seriesId = seriesId;
            episod->title = toQString(name);
            episod->icon = toQString(logo);
            episod->season = currentSeasons.last()->number;
            episod->extension = mp4;
            episod->m3uUrl = toQString(address);
            if (!favEpisods.isEmpty() || !seenEpisods.isEmpty()) {
                const QString episodKey = mark_codec::EpisodeKey{seriesId, id}.markText();
                episod->liked = favEpisods.contains(episodKey);
                episod->watched = seenEpisods.contains(episodKey);
            }
            if (!episodProgress.isEmpty())
                episod->progress =
                    episodProgress.value(mark_codec::EpisodeKey{seriesId, id}.resumeText(), 0.0);
            currentEpisods.append(std::move(episod));
            continue;
        }

        noteCategory(channelCategoryIds, out.channelCategories, shortGroup);
        auto channel = std::make_shared<ChannelModel>();
        channel->id = id;
        channel->title = name.empty() ? unknown : toQString(name);
        channel->icon = toQString(logo);
        channel->extension = ts;
        channel->categoryId = shortGroup;
        channel->m3uUrl = toQString(address);
        channel->liked = favChannels.contains(id);
        channel->watched = seenChannels.contains(id);
        out.channels.append(std::move(channel));
    }

    if (!out.series.isEmpty()) {
        out.series.last()->seasons = std::move(currentSeasons);
        out.series.last()->episods = std::move(currentEpisods);
    }

    const QString favorites = QStringLiteral("favorites");
    if (!out.movieCategories.isEmpty()) {
        out.movieCategories.insert(
            0, category(QStringLiteral("continue-watching"), titles.continueWatchingMovies));
        out.movieCategories.insert(1, category(favorites, titles.favorites));
    }
    if (!out.seriesCategories.isEmpty()) {
        out.seriesCategories.insert(0, category(QStringLiteral("recent"), titles.recentSeries));
        out.seriesCategories.insert(1, category(favorites, titles.favorites));
    }
    if (!out.channelCategories.isEmpty()) {
        out.channelCategories.insert(0, category(QStringLiteral("recent"), titles.recentLive));
        out.channelCategories.insert(1, category(favorites, titles.favorites));
    }
    return out;
}
