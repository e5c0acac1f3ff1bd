#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "repositories/content/m3u_parser.h"

#include <algorithm>

// An M3U playlist as a provider or a local file gives it. The user's lists name a few early positions
// and some odd resume entries, so that marking the records runs too.
int fuzzM3u(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    M3uUserLists lists;
    lists.favoriteChannels = {QStringLiteral("1"), QStringLiteral("2")};
    lists.favoriteMovies = {QStringLiteral("1"), QStringLiteral("3")};
    lists.favoriteSeries = {QStringLiteral("Show"), QStringLiteral("Love,Death&Robots")};
    lists.watchedChannels = {QStringLiteral("2")};
    lists.watchedMovies = {QStringLiteral("3")};
    lists.watchedEpisods = {QStringLiteral("Show-1")};
    lists.continueMovies = {QStringLiteral("1-0.5"), QStringLiteral("3-"), QStringLiteral("-")};
    lists.continueEpisods = {QStringLiteral("Show:2-0.25"), QStringLiteral("x-y-z")};
    const M3uCatalogue catalogue = M3uParser::parse(text, lists);

    FUZZ_CHECK(catalogue.diagnostics.size() <= M3uParser::kMaxDiagnostics);
    FUZZ_CHECK(catalogue.skippedEntries >= 0);
    for (const auto &list : {catalogue.movieCategories, catalogue.seriesCategories, catalogue.channelCategories})
        for (const CategoryPtr &c : list)
            FUZZ_CHECK(c && CategoryModel::fromJson(c->toJson()));
    for (const auto &list : {catalogue.movies, catalogue.series})
        for (const ContentPtr &c : list)
            FUZZ_CHECK(c != nullptr);
    for (const ChannelPtr &c : catalogue.channels)
        FUZZ_CHECK(c != nullptr);
    (void)M3uParser::progressOf(lists.continueMovies, QString::fromUtf8(text.first(std::min<qsizetype>(8, text.size()))));
    return 0;
}
