#include "fuzz_check.h"
#include "fuzz_entries.h"

#include "repositories/content/json_string.h"
#include "repositories/content/m3u_parser.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace {

// Every field of every record, the header's values and the diagnostics.
QJsonArray everything(const M3uCatalogue &c)
{
    QJsonArray out;
    const auto add = [&out](const auto &records) {
        for (const auto &r : records)
            out.append(r->toJson());
    };
    add(c.movieCategories);
    add(c.seriesCategories);
    add(c.channelCategories);
    add(c.movies);
    add(c.series);
    add(c.channels);
    QJsonObject header;
    c.headerOptions.addTo(header);
    out.append(header);
    out.append(QJsonArray::fromStringList(c.guideAddresses));
    out.append(QJsonArray::fromStringList(c.diagnostics));
    out.append(c.skippedEntries);
    return out;
}

} // namespace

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
        for (const ContentRef &c : list)
            FUZZ_CHECK(bool(c));
    for (const ChannelRef &c : catalogue.channels)
        FUZZ_CHECK(bool(c));
    // Read in pieces of a size the input picks, the playlist gives the same records.
    const qsizetype piece = size == 0 ? 1 : 1 + data[0] % 61;
    qsizetype at = 0;
    const M3uCatalogue pieces = M3uParser::parse(
        [&](char *into, qsizetype capacity) {
            const qsizetype n = std::min({piece, capacity, text.size() - at});
            std::memcpy(into, text.data() + at, size_t(n));
            at += n;
            return n;
        },
        0, lists);
    FUZZ_CHECK(everything(pieces) == everything(catalogue));

    // The saved copy's JSON form: the text comes back from it as it was; any bytes are read without harm.
    if (const std::optional<QByteArray> json = json_string::encode(text))
        FUZZ_CHECK(json_string::decode(*json) == std::optional<QByteArray>(text.toByteArray()));
    else
        FUZZ_CHECK(!json_string::isUtf8(text));
    FUZZ_CHECK(json_string::decode(text) == json_string::decodeInPlace(text.toByteArray()));

    (void)M3uParser::progressOf(lists.continueMovies, QString::fromUtf8(text.first(std::min<qsizetype>(8, text.size()))));
    return 0;
}
