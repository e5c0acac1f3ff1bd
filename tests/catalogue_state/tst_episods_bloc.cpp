/*
 * Tests the episodes bloc: series details, given here as JSON or fetched from a simulated
 * provider, are read into seasons and episodes and loaded into the bloc. Loads, read failures,
 * watch and progress marks, selection, search and clear are checked through the recorded states
 * and the storage marks.
 */
#include "catalogue_fixture.h"
#include "demo_provider_process.h"
#include "repositories/content/provider_details.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using S = EpisodsProcessStatus;
using Recorder = StateRecorder<EpisodsBloc, EpisodsState>;

namespace {
// A series record with id 55 whose icon is taken by seasons and episodes that have no picture of
// their own.
ContentRef show()
{
    ContentModel s;
    s.id = "55";
    s.title = "Show";
    s.icon = "http://img/show.jpg";
    return ContentRef::make(s);
}

// An episode entry with a string id and an empty info object; episode_num is always 7, so an
// untitled one is named after its series with "-7".
QJsonObject episode(const char *id, int season, const char *title = nullptr)
{
    QJsonObject e{{"id", id}, {"episode_num", 7}, {"season", season}, {"info", QJsonObject{}}};
    if (title)
        e.insert("title", title);
    return e;
}

// A season entry named "S" followed by its number, with its own cover.
QJsonObject season(int number)
{
    return {{"season_number", number}, {"name", QString("S%1").arg(number)}, {"cover", "c"}};
}

// The provider's answer as the content client reads it.
Result<SeriesDetails> detailsOf(CatalogueFixture &f, const ContentRef &series, const QJsonObject &answer)
{
    // The word table's "season" text, "Season" by default, names seasons that have episodes but no
    // season entry.
    return provider_details::readSeries(QJsonDocument(answer).toJson(QJsonDocument::Compact), series,
                                        f.words.getText("season", "Season"));
}

// Each season as "number:title", so order, numbering and naming are checked in one comparison.
QStringList numbers(const QList<SeasonPtr> &seasons)
{
    QStringList out;
    for (const auto &s : seasons)
        out << s->number + ":" + s->title;
    return out;
}
} // namespace

class TestEpisodsBloc : public QObject {
    Q_OBJECT
private slots:
    void loadsSeasonsThatHaveEpisodes()
    {
        CatalogueFixture f;
        // Progress is saved for 902 (0.10) and 901 (0.42), and 903 is marked watched, all under
        // series 55.
        f.storage->saveStringData(store_keys::continueWatchEpisods, "55:902-0.10,55:901-0.42");
        f.storage->saveStringData(store_keys::watchedEpisods, "55-903");
        Recorder r(*f.episodsBloc);
        // Seasons 1 to 3 are listed, but only seasons 1, 3 and 4 have episodes.
        const QJsonObject details{
            {"seasons", QJsonArray{season(1), season(2), season(3)}},
            {"episodes", QJsonObject{{"3", QJsonArray{episode("903", 3, "C")}},
                                     {"1", QJsonArray{episode("901", 1, "A"), episode("902", 1)}},
                                     {"4", QJsonArray{episode("904", 4, "D")}}}}};
        const ContentRef series = show();
        bounded::waitFor(f.episodsBloc->loadEpisods(series, detailsOf(f, *series, details)));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::LOADING, S::LOADED}));
        const EpisodsState &st = f.episodsBloc->state();
        // Season 2 has no episodes and is dropped; season 4 has no entry, so it is named from the
        // word table.
        QCOMPARE(numbers(st.seasons), QStringList({"1:S1", "3:S3", "4:Season 4"}));
        // Season 4 has no entry, so its cover is the show's icon.
        QCOMPARE(st.seasons[2]->cover, QString("http://img/show.jpg"));
        QStringList ids;
        for (const auto &e : st.episods)
            ids << e->id;
        // Episodes follow the season order 1, 3, 4.
        QCOMPARE(ids, QStringList({"901", "902", "903", "904"}));
        // 901 takes 0.42 from the continue list.
        QCOMPARE(st.episods[0]->progress, 0.42);
        // 902 has no title, so it is named "Show-7" and takes the show's icon.
        QCOMPARE(st.episods[1]->title, QString("Show-7"));
        QCOMPARE(st.episods[1]->icon, QString("http://img/show.jpg"));
        QCOMPARE(st.episods[1]->seriesId, QString("55"));
        // 903 is watched, from the "55-903" mark.
        QVERIFY(st.episods[2]->watched);
        QCOMPARE(st.episods[2]->season, QString("3"));
    }

    void loadFailures_data()
    {
        // Each row holds details the reader refuses: empty, without seasons, with a non-numeric
        // season key, an episode without info, or a numeric episode id.
        QTest::addColumn<QJsonObject>("details");
        QTest::newRow("empty details") << QJsonObject();
        QTest::newRow("no seasons") << QJsonObject{{"episodes", QJsonObject{}}};
        QTest::newRow("key not a number") << QJsonObject{
            {"seasons", QJsonArray{}}, {"episodes", QJsonObject{{"x", QJsonArray{episode("1", 1)}}}}};
        QJsonObject noInfo = episode("1", 1);
        noInfo.remove("info");
        QTest::newRow("episode without info")
            << QJsonObject{{"seasons", QJsonArray{}}, {"episodes", QJsonObject{{"1", QJsonArray{noInfo}}}}};
        QJsonObject numericId = episode("1", 1);
        numericId.insert("id", 1);
        QTest::newRow("numeric episode id") << QJsonObject{
            {"seasons", QJsonArray{}}, {"episodes", QJsonObject{{"1", QJsonArray{numericId}}}}};
    }
    void loadFailures()
    {
        QFETCH(QJsonObject, details);
        CatalogueFixture f;
        Recorder r(*f.episodsBloc);
        const ContentRef series = show();
        bounded::waitFor(f.episodsBloc->loadEpisods(series, detailsOf(f, *series, details)));
        // A refused read still publishes LOADING first, then FAILED, and leaves no episodes.
        QCOMPARE(r.statuses<S>(), (QList<S>{S::LOADING, S::FAILED}));
        QVERIFY(f.episodsBloc->state().episods.isEmpty());
    }

    void emptySeasonListUsesWordTable()
    {
        CatalogueFixture f;
        // The word table is replaced, so the untitled season 2 is named "Staffel 2".
        f.words.setWords({{"season", "Staffel"}});
        const ContentRef series = show();
        bounded::waitFor(f.episodsBloc->loadEpisods(
            series, detailsOf(f, *series,
                              QJsonObject{{"seasons", QJsonArray{}},
                                          {"episodes", QJsonObject{{"2", QJsonArray{episode("9", 2)}}}}})));
        QCOMPARE(numbers(f.episodsBloc->state().seasons), QStringList({"2:Staffel 2"}));
    }

    void m3uSeriesUsedAsTheyAre()
    {
        CatalogueFixture f;
        // A series that carries its own seasons and episodes loads with empty details.
        ContentModel fields = show()->fields();
        fields.seasons = QList<SeasonPtr>{std::make_shared<SeasonModel>()};
        fields.episods = QList<EpisodPtr>{std::make_shared<EpisodModel>(), std::make_shared<EpisodModel>()};
        const ContentRef series = ContentRef::make(fields);
        bounded::waitFor(f.episodsBloc->loadEpisods(series, {}));
        QCOMPARE(f.episodsBloc->state().status, S::LOADED);
        // The state holds the series' own episode records, not copies built from details.
        QVERIFY(f.episodsBloc->state().episods == *series->episods());
    }

    void watchedEpisodeMarksTheSeriesOnce()
    {
        // The content state takes watch marks only for series its lists hold.
        DemoProviderProcess provider;
        // A one-title provider, so the series under test is the only one in the content lists.
        QVERIFY(provider.start({"--movies", "1", "--series", "1", "--channels", "1"}));
        CatalogueFixture f;
        bounded::waitFor(f.contentBloc->loadContents(provider.account()));
        // value(0) gives a null reference when no series loaded, which the next check catches.
        const ContentRef series = f.contentBloc->state().series.value(0);
        QVERIFY(series);
        const QString id = series->id();
        const QJsonObject details{
            {"seasons", QJsonArray{}},
            {"episodes", QJsonObject{{"1", QJsonArray{episode("901", 1, "A"), episode("902", 1, "B")}}}}};
        bounded::waitFor(f.episodsBloc->loadEpisods(series, detailsOf(f, *series, details)));
        Recorder r(*f.episodsBloc);
        // Watch marks on episodes are the series id, "-" and the episode id.
        bounded::waitFor(f.episodsBloc->watched(id + "-901"));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::WATCH, S::WATCHED}));
        QVERIFY(f.episodsBloc->state().episods[0]->watched);
        // The series mark reaches the content state asynchronously, hence the wait instead of an
        // immediate check.
        QVERIFY(
            waitUntil([&] { return f.storage->marks().watched(ContentsType::series) == QStringList{id}; }));
        QVERIFY(series->watched());
        QCOMPARE(f.storage->marks().watched(ContentsType::episod), QStringList{id + "-901"});

        // The second episode does not tell the content state again.
        f.storage->saveStringData(store_keys::watchedSeries, "");
        bounded::waitFor(f.episodsBloc->watched(id + "-902"));
        // Still empty: the second watched episode does not mark the series again.
        QCOMPARE(f.storage->marks().watched(ContentsType::series), QStringList());

        r.states.clear();
        // Continue entries join series and episode with ":" and keep two decimals, stored as
        // "-0.25".
        bounded::waitFor(f.episodsBloc->addToContinueEpisods(id + ":902", 0.25));
        QCOMPARE(r.statuses<S>(), (QList<S>{S::WATCH, S::WATCHED}));
        QCOMPARE(f.episodsBloc->state().episods[1]->progress, 0.25);
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchEpisods), id + ":902-0.25");

        r.states.clear();
        // An episode the list does not hold publishes only the WATCH working state.
        bounded::waitFor(f.episodsBloc->watched(id + "-999"));
        QCOMPARE(r.statuses<S>(), QList<S>{S::WATCH});
    }

    void selectionSearchAndClear()
    {
        CatalogueFixture f;
        Recorder r(*f.episodsBloc);
        bounded::waitFor(f.episodsBloc->selectEpisod(true, 2));
        bounded::waitFor(f.episodsBloc->selectEpisod(true, 2));
        // Two identical season selections record only these two statuses in all.
        QCOMPARE(r.statuses<S>(), (QList<S>{S::SELECTED_EPISOD, S::SELECTED_SEASON}));
        QCOMPARE(f.episodsBloc->state().selectedSeasonIndex, 2);
        bounded::waitFor(f.episodsBloc->selectEpisod(false, 4));
        QCOMPARE(f.episodsBloc->state().selectedEpisodIndex, 4);
        // Choosing an episode leaves the status at SELECTED_SEASON.
        QCOMPARE(f.episodsBloc->state().status, S::SELECTED_SEASON);
        bounded::waitFor(f.episodsBloc->selectEpisod(true, 1));
        // Choosing a season again resets the episode index to -1.
        QCOMPARE(f.episodsBloc->state().selectedEpisodIndex, -1);

        r.states.clear();
        bounded::waitFor(f.episodsBloc->searchTitle("pilot"));
        // Within this wait the search has only published its SEARCH working state.
        QCOMPARE(r.statuses<S>(), QList<S>{S::SEARCH});
        bounded::waitFor(f.episodsBloc->clear());
        QCOMPARE(f.episodsBloc->state().status, S::INIT);
        // Clearing puts the season index back to 0, not -1, and empties the search title.
        QCOMPARE(f.episodsBloc->state().selectedSeasonIndex, 0);
        QCOMPARE(f.episodsBloc->state().searchTitle, QString());
    }

    void providerSeriesDetails()
    {
        DemoProviderProcess provider;
        // Two series of 3 seasons with 4 episodes each, so one series yields 12 episodes.
        QVERIFY(provider.start({"--series", "2", "--seasons", "3", "--episodes", "4"}));
        CatalogueFixture f;
        const auto series =
            bounded::waitFor(f.content->getContents(provider.account(), ContentsType::series));
        QCOMPARE(series.size(), 2);
        const Result<SeriesDetails> details =
            bounded::waitFor(f.content->getSeriesDetails(provider.account(), *series[0]));
        // The details are read by the content client, as the app does, not built by hand.
        bounded::waitFor(f.episodsBloc->loadEpisods(series[0], details));
        const EpisodsState &st = f.episodsBloc->state();
        QCOMPARE(st.status, S::LOADED);
        QCOMPARE(st.seasons.size(), 3);
        QCOMPARE(st.episods.size(), 12);
        QCOMPARE(st.episods[3]->title,
                 series[0]->title() + "-4");              // the simulator leaves every fourth title empty
        QCOMPARE(st.episods[2]->icon, series[0]->icon()); // and every third picture out
    }
};

QTEST_GUILESS_MAIN(TestEpisodsBloc)
#include "tst_episods_bloc.moc"
