#pragma once

#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/stream_headers.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

// The user's lists that mark the records an M3U playlist yields.
struct M3uUserLists {
    QStringList favoriteMovies, favoriteSeries, favoriteEpisods, favoriteChannels;
    QStringList watchedMovies, watchedSeries, watchedEpisods, watchedChannels;
    QStringList continueMovies, continueEpisods; // "<key>-<fraction>", newest first
};

// Titles of the pseudo-categories put in front of non-empty category lists.
struct M3uTitles {
    QString continueWatchingMovies = QStringLiteral("Continue Watching Movies");
    QString recentSeries = QStringLiteral("Recently Viewed Series");
    QString recentLive = QStringLiteral("Recently Viewed Live TV");
    QString favorites = QStringLiteral("Favorites");
};

struct M3uCatalogue {
    QList<CategoryPtr> movieCategories, seriesCategories, channelCategories;
    ContentList movies, series; // every row of a catalogue each
    QList<ChannelRef> channels;
    // The header's guide addresses (url-tvg and x-tvg-url), in file order, each once.
    QStringList guideAddresses;
    // The header's request headers; every entry already carries them where it sets none of its own.
    StreamHeaders headerOptions;
    QStringList diagnostics; // "parsing m3u error <position>, <reason>"; the first kMaxDiagnostics only
    qsizetype skippedEntries = 0;
};

// Turns the text of an M3U playlist into the six catalogue lists. Entries start at "#EXTINF:-" and one
// digit; a channel's, movie's or episode's id is the entry's position among those markers, whether or not
// the entry is kept. An entry's address is the first line after its marker that is neither blank nor a
// directive; the directives before it (#EXTVLCOPT, #KODIPROP, #EXTGRP) are read. Pure: safe on a worker
// thread.
class M3uParser {
public:
    static constexpr qsizetype kMaxDiagnostics = 1000;

    static M3uCatalogue parse(QByteArrayView utf8Text, const M3uUserLists &lists = {},
                              const M3uTitles &titles = {});

    // Fills up to `capacity` bytes at `into` with the playlist's next bytes and says how many; 0 at its end
    // and -1 on a failure (the owner keeps the reason) end the text.
    using Reader = std::function<qsizetype(char *into, qsizetype capacity)>;
    // The same, reading the playlist in pieces of a few megabytes: only the unfinished entry is kept from one
    // piece to the next, so the text never stands in memory whole. `expectedEntries` sizes the lists.
    static M3uCatalogue parse(const Reader &read, qsizetype expectedEntries, const M3uUserLists &lists = {},
                              const M3uTitles &titles = {});

    // The resume fraction of `key` in a continue-watching list: the first entry whose text before its first
    // "-" is the key gives the number after its last "-"; 0 when none.
    static double progressOf(const QStringList &continueList, const QString &key);

private:
    static M3uCatalogue parse(std::string_view whole, const Reader *read, qsizetype expectedEntries,
                              const M3uUserLists &lists, const M3uTitles &titles);
};
