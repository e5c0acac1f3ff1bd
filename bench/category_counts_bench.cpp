// The category rows' counts and the cover grid's list over 100,000 movies in 1,000 categories: the time a
// like costs the category model (one counting pass, then the rows whose count changed), and the time the
// grid model takes to work its list out again when another category, search text or sort is chosen. Prints
// figures only.
#include "blocs/content/content_bloc.h"
#include "blocs/content/content_filter.h"
#include "contents/content_list_model.h"
#include "repositories/content/content_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/word_table.h"
#include "widgets/category_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Every category gets kMovies / kCategories = 100 movies. main exits if the loaded count differs
// from kMovies, which keeps the indexes below in range.
constexpr int kMovies = 100'000;
constexpr int kCategories = 1'000;
constexpr int kRounds = 50;

// Movies spread over the categories in turn, so neighbours seldom share a category (the hard case).
QByteArray playlist()
{
    QByteArray text = "#EXTM3U\n";
    // About 120 bytes per movie entry, reserved up front.
    text.reserve(kMovies * 120);
    for (int i = 0; i < kMovies; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Movie i goes to Group i % 1000: Movie 0 and Movie 1000 share Group 0, while Movie 1 goes
        // to Group 1.
        const QByteArray group = "Group " + QByteArray::number(i % kCategories);
        text += "#EXTINF:-1 tvg-name=\"Movie " + n + "\" group-title=\"" + group + "\",Movie " + n +
                "\nhttp://127.0.0.1:9/movie/u/p/" + n + ".mp4\n";
    }
    return text;
}

struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    void print(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        // The element at size/2 after sorting. With 50 runs that is index 25, the upper of the two
        // middle values.
        const double median = ms[ms.size() / 2];
        std::printf("%-58s median %7.2f ms   max %7.2f ms   (%zu runs)\n", what, median, ms.back(),
                    ms.size());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath("movies.m3u"));
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist()) < 0)
        return 1;
    file.close();

    KeyValueStores stores;
    stores.init(dir.filePath("data"));
    StorageRepository storage(stores, std::make_unique<ValueProtector>(dir.filePath("key")));
    if (!QCoro::waitFor(storage.initCoreStorage()) || !QCoro::waitFor(storage.initDataStroage("bench")))
        return 1;
    WordTable words;
    ContentRepository content(storage, words);
    PlayerRepository player(storage);
    ContentBloc bloc(content, player, storage);
    QCoro::waitFor(bloc.loadContents(ProviderAccount::m3u(QUrl::fromLocalFile(file.fileName()).toString())));
    const ContentState &state = bloc.state();
    std::printf("%lld movies in %lld categories (with the pseudo-categories)\n",
                qlonglong(state.movies.size()), qlonglong(state.movieCategories.size()));
    if (state.movies.size() != kMovies)
        return 1;

    QElapsedTimer clock;
    Figures pass;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        const auto counts = content_filter::countContents(state.movies);
        pass.add(clock.nsecsElapsed() / 1e6);
        // Sanity check that the pass counted every movie.
        if (counts.all != kMovies)
            return 1;
    }
    pass.print("one counting pass (rule alone)");

    CategoryListModel categories;
    categories.setKind(QStringLiteral("movie"));
    categories.setContentBloc(&bloc);
    int changedRows = 0;
    // Counts dataChanged emissions, each of which may span more than one row.
    QObject::connect(&categories, &QAbstractItemModel::dataChanged, [&] { ++changedRows; });
    Figures perLike;
    for (int round = 0; round < kRounds; ++round) {
        // The stride 7919 spreads the chosen movies: round 1 takes 7919, round 2 takes 15838. The
        // flag is flipped on the record directly and recordsChanged is emitted by hand, so the
        // clock covers only the model's reaction and not the store write.
        const ContentRef movie = state.movies[(round * 7919) % kMovies];
        movie->setLiked(!movie->liked());
        // What the content state sends after a like: the model counts again and tells the changed rows.
        clock.start();
        emit bloc.recordsChanged(ContentsType::movie, {movie->id()});
        perLike.add(clock.nsecsElapsed() / 1e6);
    }
    perLike.print("category model after one like (goal <= 10 ms)");
    std::printf("%-58s %d\n", "rows told over all likes", changedRows);

    Figures endToEnd;
    for (int round = 0; round < 10; ++round) {
        // Ten movies picked with stride 104729. bloc.liked flips the flag and includes the storage
        // write.
        const ContentRef movie = state.movies[(round * 104729) % kMovies];
        clock.start();
        QCoro::waitFor(bloc.liked(ContentsType::movie, movie->id(), !movie->liked()));
        endToEnd.add(clock.nsecsElapsed() / 1e6);
    }
    endToEnd.print("like through the content state, store write included");

    ContentListModel grid;
    grid.setKind(QStringLiteral("movie"));
    grid.setContentBloc(&bloc);
    Figures toCategory, toAll, toAllSorted, search;
    for (int round = 0; round < kRounds; ++round) {
        clock.start();
        // Group 0, 13, 26 and so on, alternated with "all" so that every setCategoryId changes the
        // list.
        grid.setCategoryId(QStringLiteral("Group %1").arg(round * 13 % kCategories));
        toCategory.add(clock.nsecsElapsed() / 1e6);
        clock.start();
        grid.setCategoryId(QStringLiteral("all"));
        toAll.add(clock.nsecsElapsed() / 1e6);
    }
    toCategory.print("grid model: choose a category (100 items)");
    toAll.print("grid model: choose \"all\" (100,000 items)");
    // Sort index 2 is A - Z and 0 is Default.
    grid.setSortIndex(2);
    for (int round = 0; round < 10; ++round) {
        // Choosing Group 1 first makes each following "all" a real change.
        grid.setCategoryId(QStringLiteral("Group 1"));
        clock.start();
        grid.setCategoryId(QStringLiteral("all"));
        toAllSorted.add(clock.nsecsElapsed() / 1e6);
    }
    toAllSorted.print("grid model: choose \"all\", sorted A - Z");
    grid.setSortIndex(0);

    // A sort chosen over "all": the first one of a list sorts it, later ones reuse the kept order.
    Figures firstSort, laterSort;
    for (int round = 0; round < 5; ++round) {
        // A new model each round has no kept order, so its first A - Z has to sort.
        ContentListModel fresh;
        fresh.setKind(QStringLiteral("movie"));
        fresh.setContentBloc(&bloc);
        fresh.setCategoryId(QStringLiteral("all"));
        clock.start();
        fresh.setSortIndex(2);
        firstSort.add(clock.nsecsElapsed() / 1e6);
    }
    firstSort.print("grid model: A - Z over \"all\" of a list just seen");
    grid.setCategoryId(QStringLiteral("all"));
    for (int round = 0; round < 10; ++round) {
        clock.start();
        // Round 0 picks 2 and round 1 picks 0, alternating on a model that has already sorted
        // "all".
        grid.setSortIndex(round % 2 ? 0 : 2);
        laterSort.add(clock.nsecsElapsed() / 1e6);
    }
    laterSort.print("grid model: A - Z or Default again over \"all\"");
    grid.setSortIndex(0);
    for (int round = 0; round < 10; ++round) {
        clock.start();
        // Two different texts alternate so that every call changes the search. The time includes
        // the state's 10 ms pause.
        QCoro::waitFor(bloc.searchTitle(round % 2 ? QStringLiteral("movie 12") : QStringLiteral("movie 4")));
        search.add(clock.nsecsElapsed() / 1e6);
    }
    search.print("grid model: a new search text, 10 ms pause of the state included");
    return 0;
}
