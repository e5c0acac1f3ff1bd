/*
 * Tests the content bloc against a simulated provider process started once with 6 movies, 3 series
 * and 5 channels. Each test builds its own catalogue fixture and records the published states,
 * then checks status sequences, in-place record changes, what storage keeps, and how overtaken
 * loads and searches behave.
 */
#include "catalogue_fixture.h"
#include "demo_provider_process.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "wait.h"

#include <QTest>

using S = ContentProcessStatus;
using Recorder = StateRecorder<ContentBloc, ContentState>;

// The provider process is shared by all tests; stores and bloc state are not, because each test
// makes a fresh fixture.
class TestContentBloc : public QObject {
    Q_OBJECT

    DemoProviderProcess m_provider;

    // A bloc with the simulator's catalogue loaded.
    void load(CatalogueFixture &f) { bounded::waitFor(f.contentBloc->loadContents(m_provider.account())); }

private slots:
    // If the provider cannot start, every test in this case fails.
    void initTestCase() { QVERIFY(m_provider.start({"--movies", "6", "--series", "3", "--channels", "5"})); }

    void loadPublishesLoadingThenLoaded()
    {
        CatalogueFixture f;
        Recorder r(*f.contentBloc);
        // Puts a search title into the state first, so the load can be shown to clear it.
        bounded::waitFor(f.contentBloc->searchTitle("x"));
        // Keeps only the states published by the load itself.
        r.states.clear();
        bounded::waitFor(f.contentBloc->loadContents(m_provider.account()));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::LOADING, S::LOADED}));
        // The LOADING state already carries emptied lists, not the old catalogue.
        QVERIFY(r.states[0].movies.isEmpty() && r.states[0].channelCategories.isEmpty());
        QCOMPARE(r.states[0].searchTitle, QString());
        const ContentState &loaded = r.states[1];
        QCOMPARE(loaded.movies.size(), 6);
        QCOMPARE(loaded.series.size(), 3);
        QCOMPARE(loaded.channels.size(), 5);
        // Both category lists open with their special row: continue-watching for movies, recent
        // for channels.
        QCOMPARE(loaded.movieCategories[0]->id, QString("continue-watching"));
        QCOMPARE(loaded.channelCategories[0]->id, QString("recent"));
    }

    void loadM3uAsksNoPlayerApi()
    {
        CatalogueFixture f;
        // The stats are read and dropped before the load, so the counts checked after it belong to
        // this M3U load alone.
        m_provider.stats(true);
        bounded::waitFor(f.contentBloc->loadContents(ProviderAccount::m3u(
            m_provider.base() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts")));
        const QJsonObject stats = m_provider.stats(true);
        // An M3U account loads through a single get.php request and never asks the player API.
        QCOMPARE(stats.value("player_api").toInt(), 0);
        QCOMPARE(stats.value("get.php").toInt(), 1);
        QCOMPARE(f.contentBloc->state().status, S::LOADED);
        QCOMPARE(f.contentBloc->state().channels.size(), 5);
        // The continue-watching category is also built for M3U, checked here by its title.
        QCOMPARE(f.contentBloc->state().movieCategories[0]->title, QString("Continue Watching Movies"));
    }

    void likeAndUnlike()
    {
        CatalogueFixture f;
        load(f);
        Recorder r(*f.contentBloc);
        // Held so that identity can be compared after the like.
        const ChannelRef channel = f.contentBloc->state().channels[2];
        bounded::waitFor(f.contentBloc->liked(ContentsType::channel, channel->id(), true));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::LIKE, S::LIKED}));
        QVERIFY(channel->liked());
        // The published list holds the same pointer, so views keep the record and only its fields
        // change.
        QVERIFY(r.states[1].channels[2] == channel); // the same record, changed in place
        QCOMPARE(f.storage->marks().liked(ContentsType::channel), QStringList{channel->id()});
        bounded::waitFor(f.contentBloc->liked(ContentsType::channel, channel->id(), false));
        QVERIFY(!channel->liked());
        QVERIFY(f.storage->marks().liked(ContentsType::channel).isEmpty());

        // An episode: the store changes, only the working state is published.
        r.states.clear();
        // Episodes are not in the content lists: the like is stored, but only the LIKE working
        // state is published.
        bounded::waitFor(f.contentBloc->liked(ContentsType::episod, "1-1010101", true));
        QCOMPARE(r.statuses<S>(), QList<S>{S::LIKE});
        QCOMPARE(f.storage->marks().liked(ContentsType::episod), QStringList{"1-1010101"});
        // An id the lists do not hold (a record of the playlist shown before a switch): nothing at all.
        r.states.clear();
        // Unknown ids publish no state and store no mark.
        bounded::waitFor(f.contentBloc->liked(ContentsType::movie, "nope", true));
        bounded::waitFor(f.contentBloc->watched(ContentsType::channel, "nope"));
        QVERIFY(r.states.isEmpty());
        QVERIFY(f.storage->marks().liked(ContentsType::movie).isEmpty());
        QVERIFY(f.storage->marks().watched(ContentsType::channel).isEmpty());
    }

    // A playlist switch: the new load forgets the channel selection, and a load overtaken by a newer load
    // or a clearing publishes nothing of its own.
    void switchingPlaylists()
    {
        CatalogueFixture f;
        load(f);
        bounded::waitFor(f.contentBloc->selectChannel(true, 3));
        // A category and a channel are selected, so the reload can be shown to reset both to -1.
        bounded::waitFor(f.contentBloc->selectChannel(false, 2));
        bounded::waitFor(f.contentBloc->loadContents(m_provider.account()));
        QCOMPARE(f.contentBloc->state().selectedChannelCategoryIndex, -1);
        QCOMPARE(f.contentBloc->state().selectedChannelIndex, -1);

        // A fresh store has no saved copy, so the load waits on the provider and is surely overtaken.
        CatalogueFixture fresh;
        Recorder r(*fresh.contentBloc);
        // The load is left pending so the clear runs while it still waits on the provider.
        auto overtaken = fresh.contentBloc->loadContents(m_provider.account());
        bounded::waitFor(fresh.contentBloc->clear());
        bounded::waitFor(std::move(overtaken));
        // The overtaken load publishes no LOADED of its own; the clear's INIT is the last state.
        QCOMPARE(r.statuses<S>(), (QList<S>{S::LOADING, S::INIT}));
        QVERIFY(fresh.contentBloc->state().movies.isEmpty());
    }

    void watchedAndContinueWatching()
    {
        CatalogueFixture f;
        load(f);
        Recorder r(*f.contentBloc);
        const ContentRef movie = f.contentBloc->state().movies[1];
        bounded::waitFor(f.contentBloc->watched(ContentsType::movie, movie->id()));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::WATCH, S::WATCHED}));
        QVERIFY(movie->watched());
        QCOMPARE(f.storage->marks().watched(ContentsType::movie), QStringList{movie->id()});

        // Progress is stored to two decimals ("-0.33") while the record keeps 0.333.
        bounded::waitFor(f.contentBloc->addToContinueMovies(movie->id(), 0.333));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::WATCH, S::WATCHED, S::WATCH, S::WATCHED}));
        QCOMPARE(movie->progress(), 0.333);
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies), movie->id() + "-0.33");

        r.states.clear();
        // An unknown id publishes nothing and leaves the stored continue list as it was.
        bounded::waitFor(f.contentBloc->addToContinueMovies("nope", 0.5));
        QVERIFY(r.states.isEmpty());
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies), movie->id() + "-0.33");
    }

    void selectionAndSearch()
    {
        CatalogueFixture f;
        Recorder r(*f.contentBloc);
        bounded::waitFor(f.contentBloc->selectChannel(true, 3));
        // Selecting the same category again publishes nothing, so only one state is recorded.
        bounded::waitFor(f.contentBloc->selectChannel(true, 3));
        QCOMPARE(r.statuses<S>(), QList<S>{S::SELECTED_CATEGORY});
        bounded::waitFor(f.contentBloc->selectChannel(false, 4));
        QCOMPARE(f.contentBloc->state().selectedChannelIndex, 4);
        // Choosing a category resets the channel index to -1.
        bounded::waitFor(f.contentBloc->selectChannel(true, 1));
        QCOMPARE(f.contentBloc->state().selectedChannelIndex, -1);

        bounded::waitFor(f.contentBloc->selectChannel(false, 2));
        r.states.clear();
        // Clearing the search resets both the category and the channel selection.
        bounded::waitFor(f.contentBloc->clearSearch());
        QCOMPARE(r.statuses<S>(), (QList<S>{S::SEARCH, S::SEARCHED}));
        QCOMPARE(f.contentBloc->state().selectedChannelIndex, -1);
        QCOMPARE(f.contentBloc->state().selectedChannelCategoryIndex, -1);

        // A search is overtaken by a selection during its pause; its result keeps the selection.
        r.states.clear();
        // The search is not awaited, so the selection is published during its pause.
        auto search = f.contentBloc->searchTitle("news");
        bounded::waitFor(f.contentBloc->selectChannel(true, 2));
        bounded::waitFor(std::move(search));
        // The search's result comes last and keeps the category chosen meanwhile, together with
        // its title.
        QCOMPARE(r.statuses<S>(), (QList<S>{S::SEARCH, S::SELECTED_CATEGORY, S::SEARCHED}));
        QCOMPARE(f.contentBloc->state().searchTitle, QString("news"));
        QCOMPARE(f.contentBloc->state().selectedChannelCategoryIndex, 2);
    }

    void programsAndClear()
    {
        CatalogueFixture f;
        load(f);
        Recorder r(*f.contentBloc);
        const QList<ProgramPtr> programs{std::make_shared<ProgramModel>(), std::make_shared<ProgramModel>()};
        // Two fresh program records are published, then the second is selected.
        bounded::waitFor(f.contentBloc->updatePrograms(programs));
        bounded::waitFor(f.contentBloc->selectProgram(1));
        QCOMPARE(f.contentBloc->state().selectedProgramIndex, 1);
        // Publishing programs again resets the selected program even when the list is the same.
        bounded::waitFor(f.contentBloc->updatePrograms(programs));
        QCOMPARE(f.contentBloc->state().selectedProgramIndex, -1);
        QCOMPARE(r.statuses<S>(), (QList<S>{S::UPDATE_PROGRAMS, S::UPDATED_PROGRAMS, S::SELECT_PROGRAM,
                                            S::SELECTED_PROGRAM, S::UPDATE_PROGRAMS, S::UPDATED_PROGRAMS}));
        bounded::waitFor(f.contentBloc->selectChannel(true, 1));
        // Clearing empties the lists but keeps the category selection (1).
        bounded::waitFor(f.contentBloc->clear());
        QCOMPARE(f.contentBloc->state().status, S::INIT);
        QVERIFY(f.contentBloc->state().movies.isEmpty());
        QCOMPARE(f.contentBloc->state().selectedChannelCategoryIndex, 1);
    }

    void clearWatchListsAndCache()
    {
        CatalogueFixture f;
        // Playlist p2 is seeded first with its own marks, so clearing can be shown to reach stores
        // other than the active one.
        bounded::waitFor(f.storage->initDataStroage("p2"));
        f.storage->saveStringData(store_keys::watchedMovies, "1000");
        f.storage->saveStringData(store_keys::continueWatchMovies, "1000-0.50");
        // p1 ends as the active store, so the load applies its marks.
        bounded::waitFor(f.storage->initDataStroage("p1"));
        f.storage->saveStringData(store_keys::watchedMovies, "1001");
        f.storage->saveStringData(store_keys::continueWatchMovies, "1001-0.40");
        f.storage->saveStringData(store_keys::favoriteMovies, "1001");
        f.storage->saveStringData(store_keys::watchedSeries, "1");
        // The theme sits in core data, which only the full clear below empties.
        f.storage->saveCoreData(store_keys::theme, "bg.png");
        load(f);
        // Clearing reaches every playlist store this source names.
        f.contentBloc->setPlaylistIdsSource([] { return QStringList{"p1", "p2", "p3"}; });
        const ContentRef movie = f.contentBloc->state().movies[1];
        // The second movie carries p1's watched, favourite and continue marks, progress 0.4.
        QVERIFY(movie->watched() && movie->liked());
        QCOMPARE(movie->progress(), 0.4);

        Recorder r(*f.contentBloc);
        bounded::waitFor(f.contentBloc->clearLocalContent(ContentsType::movie));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::CLEAR, S::CLEARED}));
        // Clearing movies drops watched marks and progress but keeps likes.
        QVERIFY(!movie->watched() && movie->liked());
        QCOMPARE(movie->progress(), 0.0);
        QCOMPARE(f.storage->getStringData(store_keys::watchedMovies), QString());
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies), QString());
        QCOMPARE(f.storage->getStringData(store_keys::favoriteMovies), QString("1001"));
        // Series marks and movie favourites survive a movie-only clear.
        QCOMPARE(f.storage->getStringData(store_keys::watchedSeries), QString("1"));
        // p2's watched movies are cleared too, although p2 is not the active store.
        QCOMPARE(f.stores.find("mirelo-p2")->value(store_keys::watchedMovies), QString());

        // ContentsType::none clears every kind, likes, core data and every playlist store.
        bounded::waitFor(f.contentBloc->clearLocalContent(ContentsType::none));
        QVERIFY(!movie->liked());
        QCOMPARE(f.storage->getCoreData(store_keys::theme), QString());
        QCOMPARE(f.storage->dataHive()->size(), 0);
        QCOMPARE(f.stores.find("mirelo-p2")->size(), 0);
        QCOMPARE(f.contentBloc->state().status, S::CLEARED);
    }
};

// Runs without a GUI application, since only the bloc and storage are exercised.
QTEST_GUILESS_MAIN(TestContentBloc)
#include "tst_content_bloc.moc"
