/*
 * Tests ContentRepository and ContentBloc against a demo provider process and scripted local
 * servers. The cases cover when saved lists are reused or fetched again, how provider records and
 * stored marks become records, and what wrong or hostile answers produce. They also cover how the
 * guide picks its current programme, which deadline ends which request, and how playlists, details
 * and text caps behave. Fixture gives the repository a clock it asks on each call, so tests move
 * time by assigning now between calls.
 */
#include "catalogue_fixture.h"
#include "demo_provider_process.h"
#include "gzip_bomb.h"
#include "repositories/storage/store_keys.h"
#include "scripted_http_server.h"
#include "test_folders.h"
#include "wait.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {
// A player-API account at `playerApiUrl` whose clock runs `clockOffset` seconds ahead of ours.
ProviderAccount apiAccount(const QString &playerApiUrl, qint64 clockOffset = 0)
{
    ProviderAccount::Fields fields;
    fields.playerApiUrl = playerApiUrl;
    fields.clockOffset = clockOffset;
    return ProviderAccount(std::move(fields));
}

// The six actions of a full catalogue load; catalogueRequests sums their counts and leaves every
// other action out.
const char *const kCatalogueActions[] = {"get_vod_categories",  "get_series_categories",
                                         "get_live_categories", "get_vod_streams",
                                         "get_series",          "get_live_streams"};

// How a hostile provider answers: never, one byte now and then for ever, or with a body that inflates a
// thousandfold.
enum class Hostile { Silent, Drip, GzipBomb };

ScriptedHttpServer::Answer hostileAnswer(Hostile kind)
{
    switch (kind) {
    case Hostile::Silent:
        return {.silent = true};
    case Hostile::Drip:
        // dripMs of 50 is shorter than any idle timeout set below, so only a deadline can end this
        // answer.
        return {.body = "[", .dripMs = 50};
    case Hostile::GzipBomb:
        break;
    }
    // The bomb case falls out of the switch to here: 64 MiB of zeros, gzipped, with the header
    // that makes the client inflate them.
    return {.body = gzipOfZeros(64 << 20), .headers = {"Content-Encoding: gzip"}};
}

// Category ids in list order, used to compare the fixed entries at the front.
QStringList ids(const QList<CategoryPtr> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c->id;
    return out;
}
} // namespace

class TestContentRepository : public QObject {
    Q_OBJECT

    struct Fixture : CatalogueFixture {
        // The clock starts at 21:59, so the first refresh is recorded under hour 21.
        QDateTime now = QDateTime(QDate(2024, 3, 7), QTime(21, 59));
        ProviderAccount account;

        Fixture()
        {
            // The lambda reads now on every call, so later assignments to now take effect without
            // setting the clock again.
            content->setClock([this] { return now; });
        }
        // The six lists in the content state's order.
        QList<qsizetype> loadAll()
        {
            // The six reads are awaited one after another, each to its end, so request counts and
            // saved dates are settled when this returns.
            return {bounded::waitFor(content->getCategories(account, ContentsType::movie)).size(),
                    bounded::waitFor(content->getCategories(account, ContentsType::series)).size(),
                    bounded::waitFor(content->getCategories(account, ContentsType::channel)).size(),
                    bounded::waitFor(content->getContents(account, ContentsType::movie)).size(),
                    bounded::waitFor(content->getContents(account, ContentsType::series)).size(),
                    bounded::waitFor(content->getChannels(account)).size()};
        }
    };

    // Adds the counts of the catalogue actions only; an action missing from the stats counts as 0
    // through toInt.
    static int catalogueRequests(const QJsonObject &stats)
    {
        int n = 0;
        for (const char *a : kCatalogueActions)
            n += stats.value(QLatin1String(a)).toInt();
        return n;
    }

    static QCoro::Task<bool> listThenDrop(std::unique_ptr<ContentRepository> &content,
                                          ProviderAccount account)
    {
        // The owning pointer is reset right after the read returns, so the repository is destroyed
        // within the same coroutine that received its result; the caller then checks that the
        // pointer is null.
        const bool empty = (co_await content->getChannels(account)).isEmpty();
        content.reset();
        co_return empty;
    }

private slots:
    void savedCopiesAndRefreshTimes()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start({"--movies", "30", "--series", "5", "--channels", "20"}));
        Fixture f;
        f.account = apiAccount(provider.playerApiUrl());

        // First start: every list fetched and saved, refresh times written.
        const auto counts = f.loadAll();
        // Each category list has five entries, the first three of them fixed ones, and the item
        // counts match the demo's --movies, --series and --channels.
        QCOMPARE(counts, (QList<qsizetype>{2 + 3, 2 + 3, 2 + 3, 30, 5, 20}));
        // stats(true) hands back the counts and clears them, as the 6, 0, 6 sequence below shows.
        QCOMPARE(catalogueRequests(provider.stats(true)), 6);
        // Refresh times are stored as date and hour; the clock's 21:59 is saved under hour 21.
        QCOMPARE(f.storage->getCoreData(store_keys::savedContentUpdateDate), QString("2024-03-07 21"));
        QCOMPARE(f.storage->getStringData("saved-movies-update-date"), QString("2024-03-07 21"));
        QVERIFY(f.storage->getStringData(store_keys::savedChannels).startsWith("[{"));

        const auto movieCats = bounded::waitFor(f.content->getCategories(f.account, ContentsType::movie));
        QCOMPARE(ids(movieCats).mid(0, 3), QStringList({"continue-watching", "favorites", "all"}));
        QCOMPARE(movieCats[0]->title, QString("Continue Watching"));
        QCOMPARE(movieCats[2]->title, QString("ALL"));
        QCOMPARE(ids(bounded::waitFor(f.content->getCategories(f.account, ContentsType::series))).mid(0, 3),
                 QStringList({"recent", "favorites", "all"}));
        // Clears the counts of the category reads just above so that the next check sees only the
        // reload.
        provider.stats(true);

        // Two hours later: all from the saved copies.
        f.now = f.now.addSecs(2 * 3600);
        // At 23:59 every saved copy is less than a day old.
        QCOMPARE(f.loadAll(), counts);
        QCOMPARE(catalogueRequests(provider.stats(true)), 0);

        // 24 hours after the hour of the refresh (21:00 next day): every list is fetched again, each on its
        // own time.
        f.now = QDateTime(QDate(2024, 3, 8), QTime(21, 0));
        // Refreshes count from the start of the saved hour: 21:00 the next day is 24 hours after
        // 21:00, though only 23 hours and 1 minute after the save at 21:59.
        QCOMPARE(f.loadAll(), counts);
        QCOMPARE(catalogueRequests(provider.stats(true)), 6);
        QCOMPARE(f.storage->getStringData("saved-series-update-date"), QString("2024-03-08 21"));

        // One copy older than the others: only it is fetched.
        f.storage->saveStringData("saved-live-streams-update-date", "x");
        f.storage->saveStringData("saved-channels-update-date", "2024-03-07 10");
        f.now = QDateTime(QDate(2024, 3, 8), QTime(23, 0));
        QCOMPARE(f.loadAll(), counts);
        const QJsonObject stats = provider.stats(true);
        QCOMPARE(catalogueRequests(stats), 1);
        QCOMPARE(stats.value("get_live_streams").toInt(), 1);
    }

    void recordsAndMarks()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start({"--movies", "12", "--channels", "4"}));
        Fixture f;
        f.account = apiAccount(provider.playerApiUrl());
        // Id 1007 has two entries; the record gets 0.25, the first of them.
        f.storage->saveStringData(store_keys::continueWatchMovies, "1012-0.40,1007-0.25,1007-0.90");
        f.storage->saveStringData(store_keys::favoriteMovies, "1001");
        f.storage->saveStringData(store_keys::watchedChannels, "2");
        f.storage->saveStringData(store_keys::favoriteSeries, "1");
        const auto movies = bounded::waitFor(f.content->getContents(f.account, ContentsType::movie));
        QCOMPARE(movies.size(), 12);
        QCOMPARE(movies[7]->id(), QString("1007"));
        QCOMPARE(movies[7]->progress(), 0.25);
        // The stored favourite 1001 shows as liked on its record.
        QVERIFY(movies[1]->liked());
        QCOMPARE(movies[9]->extension(), QString("mp4")); // the simulator leaves it out of every tenth movie
        QVERIFY(!movies[0]->icon().isEmpty());
        // The first series is liked through the stored id "1"; read a second time, the series list
        // shows no resume position on it.
        QVERIFY(bounded::waitFor(f.content->getContents(f.account, ContentsType::series))[0]->liked());
        const auto series = bounded::waitFor(f.content->getContents(f.account, ContentsType::series));
        QCOMPARE(series[0]->progress(), 0.0);
        const auto channels = bounded::waitFor(f.content->getChannels(f.account));
        QCOMPARE(channels[1]->id(), QString("2")); // a number in the answer
        // The stored watched id "2" matches the channel even though the provider sent its id as a
        // number.
        QVERIFY(channels[1]->watched());
        QCOMPARE(channels[0]->extension(), QString("ts"));

        // Kinds without such a list give nothing and ask nothing.
        provider.stats(true);
        // Episodes have no category list and channels are read through getChannels, so these calls
        // return empty lists without a request, as the total of 0 shows.
        QVERIFY(bounded::waitFor(f.content->getCategories(f.account, ContentsType::episod)).isEmpty());
        QVERIFY(bounded::waitFor(f.content->getContents(f.account, ContentsType::channel)).isEmpty());
        QCOMPARE(provider.stats().value("total").toInt(), 0);

        ContentModel oneSeries;
        oneSeries.id = "1";
        // Series details are asked for with a reference built from a bare model that holds only
        // the id.
        const auto details =
            bounded::waitFor(f.content->getSeriesDetails(f.account, ContentRef::make(oneSeries)));
        QVERIFY(std::holds_alternative<SeriesDetails>(details));
        QVERIFY(std::get<SeriesDetails>(details).episodsError.isEmpty());
        const auto movie = bounded::waitFor(f.content->getMovieDetails(f.account, "1003"));
        QVERIFY(std::holds_alternative<MovieDetails>(movie));
        QVERIFY(std::get<MovieDetails>(movie).info.present);
    }

    void wrongAnswersGiveEmptyLists()
    {
        // A server that answers an object, an empty list, or bad records.
        QByteArray body;
        // The handler reads body at request time, so each assignment below changes the next
        // answer.
        ScriptedHttpServer server([&body](const QByteArray &, const QByteArray &) {
            return ScriptedHttpServer::Answer{.body = body};
        });
        Fixture f;
        f.account = apiAccount(server.origin() + "/player_api.php?username=u&password=p");

        // An object where an array is expected gives an empty list.
        body = R"({"user_info":{"auth":0}})";
        QVERIFY(bounded::waitFor(f.content->getCategories(f.account, ContentsType::movie)).isEmpty());
        body = "[]";
        QVERIFY(bounded::waitFor(f.content->getCategories(f.account, ContentsType::series)).isEmpty());
        QVERIFY(
            f.storage->getStringData(store_keys::savedSeriesCategories).isEmpty()); // empty answer not saved
        body = R"([{"stream_id":1,"category_id":7}])"; // category_id must be text
        QVERIFY(bounded::waitFor(f.content->getChannels(f.account)).isEmpty());
        body = R"([{"stream_id":1,"name":"A","stream_icon":5}])";
        QVERIFY(bounded::waitFor(f.content->getContents(f.account, ContentsType::movie)).isEmpty());
        // (a list holding a record that cannot be read is not saved: the last good copy stays)
        body = R"([{"series_id":7,"name":"","category_id":3,"added":null,"rating_5based":4.5}])";
        // This record still reads: an empty name becomes "Unknown", a numeric category id the text
        // "3", a null added "0", and a missing extension "mp4"; the rating shows "0" although
        // rating_5based is 4.5.
        const auto movies = bounded::waitFor(f.content->getContents(f.account, ContentsType::series));
        QCOMPARE(movies.size(), 1);
        QCOMPARE(movies[0]->id(), QString("7"));
        QCOMPARE(movies[0]->title(), QString("Unknown"));
        QCOMPARE(movies[0]->categoryId(), QString("3"));
        QCOMPARE(movies[0]->rating(), QString("0"));
        QCOMPARE(movies[0]->extension(), QString("mp4"));
        QCOMPARE(movies[0]->addedAt(), QString("0"));
        // Text that is not JSON empties the channel categories; for movie details it gives a
        // MovieDetails with no info present, not a Failure.
        body = "not json";
        QVERIFY(bounded::waitFor(f.content->getCategories(f.account, ContentsType::channel)).isEmpty());
        const auto details = bounded::waitFor(f.content->getMovieDetails(f.account, "1"));
        QVERIFY(std::holds_alternative<MovieDetails>(details));
        QVERIFY(!std::get<MovieDetails>(details).info.present);
    }

    void programmeGuide()
    {
        // The guide comes without a Content-Type.
        QByteArray body;
        ScriptedHttpServer server([&body](const QByteArray &, const QByteArray &) {
            return ScriptedHttpServer::Answer{.contentType = {}, .body = body};
        });
        Fixture f;
        f.account = apiAccount(server.origin() + "/player_api.php?username=u&password=p");
        f.now = QDateTime(QDate(2024, 3, 7), QTime(12, 0));
        // Builds one listing; the startTime checked below comes from the start text, not from
        // start_timestamp, which is 1 here.
        auto listing = [](const char *id, const char *start, const char *end) {
            return QStringLiteral(
                       R"({"id":"%1","title":"VGl0bGU=","start":"%2","end":"%3","has_archive":1,"start_timestamp":"1"})")
                .arg(id, start, end);
        };
        // The listings are out of time order: 10:00-11:00, 12:00-13:00 and 11:00-12:30; at 12:00
        // only the third is running.
        body = ("{\"epg_listings\":[" + listing("1", "2024-03-07 10:00:00", "2024-03-07 11:00:00") + "," +
                listing("2", "2024-03-07 12:00:00", "2024-03-07 13:00:00") + "," +
                listing("3", "2024-03-07 11:00:00", "2024-03-07 12:30:00") + "]}")
                   .toUtf8();
        auto guide = bounded::waitFor(f.content->getPrograms(f.account, "5"));
        QVERIFY(guide.programs);
        QCOMPARE(guide.programs->size(), 3);
        QVERIFY(guide.currentProgram);
        QCOMPARE(guide.currentProgram->id, QString("3")); // entry 2 starts exactly now: not current
        // startTime holds the epoch seconds of the listed text read as local time, which is what
        // QDateTime built from a date and a time gives.
        QCOMPARE(guide.programs->at(0)->startTime,
                 QString::number(QDateTime(QDate(2024, 3, 7), QTime(10, 0)).toSecsSinceEpoch()));
        // The title is kept exactly as sent.
        QCOMPARE(guide.programs->at(0)->title, QString("VGl0bGU="));
        QVERIFY(guide.programs->at(0)->hasArchive);

        // At 12:15 entry 2 is on air; with the provider's clock an hour behind, its times are corrected and
        // entry 3 (11:00-12:30 becomes 12:00-13:30) is the first on air.
        f.now = QDateTime(QDate(2024, 3, 7), QTime(12, 15));
        guide = bounded::waitFor(f.content->getPrograms(f.account, "5"));
        QVERIFY(guide.currentProgram);
        QCOMPARE(guide.currentProgram->id, QString("2"));
        // An offset of 3600 moves every listed time an hour later, so entry 1 now starts at 11:00
        // and entry 2 not until 13:00.
        f.account = apiAccount(f.account.playerApiUrl(), 3600);
        guide = bounded::waitFor(f.content->getPrograms(f.account, "5"));
        QVERIFY(guide.currentProgram);
        QCOMPARE(guide.currentProgram->id, QString("3"));
        QCOMPARE(guide.programs->at(0)->startTime,
                 QString::number(QDateTime(QDate(2024, 3, 7), QTime(11, 0)).toSecsSinceEpoch()));
        // Back to no offset for the checks that follow.
        f.account = apiAccount(f.account.playerApiUrl());

        f.now = QDateTime(QDate(2024, 3, 8), QTime(12, 0));
        guide = bounded::waitFor(f.content->getPrograms(f.account, "5"));
        QCOMPARE(guide.programs->size(), 3);
        // A day later all three listings are still returned, but none is on air.
        QVERIFY(!guide.currentProgram);

        body = R"({"epg_listings":[]})";
        guide = bounded::waitFor(f.content->getPrograms(f.account, "5"));
        // An empty listing array gives an empty list, while null or an array answer gives no list
        // at all, so no programmes and an unreadable guide differ.
        QVERIFY(guide.programs && guide.programs->isEmpty());
        body = R"({"epg_listings":null})";
        QVERIFY(!bounded::waitFor(f.content->getPrograms(f.account, "5")).programs);
        body = R"([1])";
        QVERIFY(!bounded::waitFor(f.content->getPrograms(f.account, "5")).programs);
    }

    void stalledProviderTimesOut()
    {
        DemoProviderProcess provider;
        // Only the movie categories request stalls here; the series categories below still load in
        // full.
        QVERIFY(provider.start({"--stall", "get_vod_categories"}));
        Fixture f;
        f.account = apiAccount(provider.playerApiUrl());
        // 300 ms without data ends a request, so the stalled one fails quickly.
        f.content->setIdleTimeout(std::chrono::milliseconds(300));
        QVERIFY(bounded::waitFor(f.content->getCategories(f.account, ContentsType::movie)).isEmpty());
        QCOMPARE(bounded::waitFor(f.content->getCategories(f.account, ContentsType::series)).size(), 2 + 3);

        // A dead server fails at once.
        provider.stop();
        QVERIFY(bounded::waitFor(f.content->getChannels(f.account)).isEmpty());
    }

    // A failed request must not take the repository down with it. The command-line tool drops the
    // repository as soon as its last list comes back, which used to happen inside the reply's own signal.
    // A provider that sends a byte now and then is cut by the deadline, not held for ever.
    void droppedRightAfterAFailedRequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("idle time-out") << int(Hostile::Silent);
        QTest::newRow("one byte now and then: the deadline") << int(Hostile::Drip);
        QTest::newRow("inflates a thousandfold") << int(Hostile::GzipBomb);
    }

    void droppedRightAfterAFailedRequest()
    {
        QFETCH(int, mode);
        // The server gives the same hostile answer to every request.
        ScriptedHttpServer server{hostileAnswer(Hostile(mode))};
        Fixture f;
        f.account = apiAccount(server.origin() + "/player_api.php?username=u&password=p");
        f.content->setIdleTimeout(std::chrono::milliseconds(300));
        // Both deadlines are 1 s, so the drip, which keeps the 300 ms idle timer from firing, is
        // still cut off.
        f.content->setDeadlines({std::chrono::seconds(1), std::chrono::seconds(1)});
        // 20 s bounds the wait, far above the 1 s deadline, so a hang fails the test instead of
        // blocking it.
        QVERIFY(bounded::waitFor(listThenDrop(f.content, f.account), std::chrono::seconds(20)));
        QVERIFY(!f.content);
        // A single request shows the failure was not retried.
        QCOMPARE(server.requests(), 1);
    }

    // A provider that never answers holds the first load for one deadline, not one per list: the six lists
    // are asked for side by side, and the load ends with empty lists and the usual message.
    void neverAnsweringProviderFailsTheLoadWithinOneDeadline()
    {
        ScriptedHttpServer server{hostileAnswer(Hostile::Silent)};
        Fixture f;
        f.account = apiAccount(server.origin() + "/player_api.php?username=u&password=p");
        f.content->setDeadlines(
            {std::chrono::minutes(10), std::chrono::seconds(15), std::chrono::seconds(2)});
        QStringList told;
        // Every failure message is collected, one per failed list.
        f.content->setFailureListener([&told](const QString &message) { told << message; });
        bool loaded = false;
        // The lambda is called at once and its task is kept in load; it sets loaded only after
        // loadContents returns.
        QCoro::Task<> load = [](ContentBloc &bloc, ProviderAccount account, bool &done) -> QCoro::Task<> {
            co_await bloc.loadContents(std::move(account));
            done = true;
        }(*f.contentBloc, f.account, loaded);
        // All six requests must arrive while the load is still running, which shows they were sent
        // together rather than one after another.
        QVERIFY(QTest::qWaitFor([&] { return server.requests() == 6 || loaded; }, 20000));
        QCOMPARE(server.requests(), 6);
        QVERIFY(!loaded);
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 20000));
        const ContentState &state = f.contentBloc->state();
        QVERIFY(state.movieCategories.isEmpty() && state.seriesCategories.isEmpty() &&
                state.channelCategories.isEmpty() && state.movies.isEmpty() && state.series.isEmpty() &&
                state.channels.isEmpty());
        // Each of the six lists reports the same message once.
        QCOMPARE(told, QStringList(6, QStringLiteral("The provider did not answer in time")));
        // No list was asked for again after its failure.
        QCOMPARE(server.requests(), 6);
    }

    void detailsAndGuideHaveTheShortDeadline()
    {
        ScriptedHttpServer server{hostileAnswer(Hostile::Drip)};
        Fixture f;
        f.account = apiAccount(server.origin() + "/player_api.php?username=u&password=p");
        // An idle timeout of 5 s cannot fire against a byte every 50 ms, and the first deadline of
        // 10 minutes is far off, so only the 500 ms one can end these two requests.
        f.content->setIdleTimeout(std::chrono::seconds(5));
        f.content->setDeadlines({std::chrono::minutes(10), std::chrono::milliseconds(500)});
        // Movie details end in a Failure and the guide in no programme list, each well inside the
        // 10 s bound.
        QVERIFY(std::holds_alternative<Failure>(
            bounded::waitFor(f.content->getMovieDetails(f.account, "1"), std::chrono::seconds(10))));
        QVERIFY(!bounded::waitFor(f.content->getPrograms(f.account, "1"), std::chrono::seconds(10)).programs);
    }

    // `timeout` stops a hanging catalogue run with SIGTERM: the temporary folder, which holds a key, goes
    // with it.
    void stoppedCatalogueLeavesNoFolder()
    {
        ScriptedHttpServer server{hostileAnswer(Hostile::Silent)};
        TestFolders folders;
        // TMPDIR points the tool's temporary folder into a test folder so that its leftovers can
        // be counted.
        const QString tmp = folders.path("tmp");
        QDir().mkpath(tmp);
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", tmp);
        cli.setProcessEnvironment(environment);
        cli.start(binPath("mirelo-cli"), {"catalogue", server.origin(), "demo", "-"});
        cli.write("secret\n");
        cli.closeWriteChannel();
        QVERIFY(waitUntil([&] { return server.requests() == 1; })); // the login is waiting for an answer
        // While the login waits, the tool's temporary folder exists: exactly one directory.
        QCOMPARE(QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        // QProcess::terminate sends SIGTERM on Unix-like systems.
        cli.terminate();
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 128 + SIGTERM shows the tool caught the signal and exited by
        // itself rather than being killed.
        QCOMPARE(cli.exitCode(), 128 + SIGTERM);
        // Hidden entries are listed too, so nothing at all may remain.
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void m3uPlaylist()
    {
        DemoProviderProcess provider;
        // Two series of two seasons with two episodes each, so four episodes per series.
        QVERIFY(provider.start(
            {"--channels", "3", "--movies", "2", "--series", "2", "--seasons", "2", "--episodes", "2"}));
        Fixture f;
        const QString address =
            provider.base() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts";
        // Movie id 3 gets a resume position of 0.5 before the playlist is read.
        f.storage->saveStringData(store_keys::continueWatchMovies, "3-0.50");
        auto catalogue = bounded::waitFor(f.content->parseM3U(address));
        QVERIFY(catalogue);
        QCOMPARE(catalogue->channels.size(), 3);
        QCOMPARE(catalogue->movies.size(), 2);
        QCOMPARE(catalogue->series.size(), 2);
        QCOMPARE(catalogue->series[0]->episods()->size(), 4);
        QCOMPARE(catalogue->movies[0]->progress(), 0.5); // position 3
        QCOMPARE(catalogue->channelCategories[0]->title, QString("Recently Viewed Live TV"));
        // One get.php download serves the whole playlist.
        QCOMPARE(provider.stats(true).value("get.php").toInt(), 1);
        QVERIFY(!f.storage->getStringData(store_keys::savedM3uData).isEmpty());

        // Within 24 hours the saved text is used.
        f.now = f.now.addSecs(3600);
        catalogue = bounded::waitFor(f.content->parseM3U(address));
        QCOMPARE(catalogue->channels.size(), 3);
        // stats() without clearing counts only requests made since the clear above, so 0 means no
        // new download.
        QCOMPARE(provider.stats().value("get.php").toInt(), 0);

        // A download that fails gives the empty object.
        f.now = f.now.addDays(2);
        // Two days on, the saved copy is out of date and the download with other credentials
        // fails, so the result is empty.
        QVERIFY(!bounded::waitFor(f.content->parseM3U(provider.base() + "/get.php?username=x&password=y")));
    }

    // A playlist with names in Windows-1252 beside UTF-8 lines is read, not refused, and its saved copy
    // reads back the same.
    void windows1252NamesAreRead()
    {
        // The first entry's line holds bytes that are not valid UTF-8 (0xE9 and 0x80); the second
        // puts such a byte in its group and the two-byte UTF-8 ß in its name.
        ScriptedHttpServer server(ScriptedHttpServer::Answer{
            .contentType = "audio/x-mpegurl",
            .body = "#EXTM3U\n#EXTINF:-1 group-title=\"Caf\xE9\",Caf\xE9 \x80 TV\nhttp://127.0.0.1/1.ts\n"
                    "#EXTINF:-1 group-title=\"Caf\xE9\",Stra\xC3\x9F"
                    "e\nhttp://127.0.0.1/2.ts\n"});
        Fixture f;
        for (int round = 0; round < 2; ++round) { // downloaded, then from the saved copy
            const auto catalogue = bounded::waitFor(f.content->parseM3U(server.origin() + "/list.m3u"));
            QVERIFY(catalogue);
            QCOMPARE(catalogue->channels.size(), 2);
            // 0xE9 reads as é and 0x80 as €, as in Windows-1252.
            QCOMPARE(catalogue->channels[0]->title(), QString::fromUtf8("Café € TV"));
            // The UTF-8 name still reads as UTF-8 although its line also holds a 1252 byte.
            QCOMPARE(catalogue->channels[1]->title(), QString::fromUtf8("Straße"));
        }
        // One download serves both rounds.
        QCOMPARE(server.targets().size(), 1);
    }

    void jsonStringRoundTrip()
    {
        // The text holds a CR LF pair, quotes, a backslash, a tab and a character beyond ASCII,
        // all of which must survive the round trip.
        const QString text = "#EXTM3U\r\n\"quoted\" \\ ü\t\n";
        const QByteArray json = ContentRepository::jsonStringEncode(text);
        QVERIFY(json.startsWith('"') && json.endsWith('"'));
        QCOMPARE(ContentRepository::jsonStringDecode(json), std::optional<QString>(text));
        // A valid JSON value that is not a string decodes to no value.
        QVERIFY(!ContentRepository::jsonStringDecode("[1]"));
    }

    // A provider's details answer may carry megabytes in one field: each text comes out cut to what a
    // screen can lay out, and an answer past the body cap is refused while it arrives.
    void detailsAreCapped()
    {
        // 5 000 000 characters of plot, far past kMaxPlot, and 100 000 for each shorter field.
        const QString plot(5'000'000, QLatin1Char('p'));
        const QString title(100'000, QLatin1Char('t'));
        const QJsonObject info{{"plot", plot}, {"cast", title}, {"director", title}, {"releasedate", title}};
        const QJsonObject episode{{"id", "9"}, {"title", title}, {"season", "1"}, {"info", QJsonObject{}}};
        const QByteArray answer =
            QJsonDocument(QJsonObject{{"info", info},
                                      {"seasons", QJsonArray{}},
                                      {"episodes", QJsonObject{{"1", QJsonArray{episode}}}}})
                .toJson(QJsonDocument::Compact);
        // The answer is large yet under kMaxDetailsBody, so what is tested is the cut of each
        // field, not the refusal of the body.
        QVERIFY(answer.size() > 5'000'000 && answer.size() < ContentRepository::kMaxDetailsBody);
        ScriptedHttpServer provider("provider", nullptr, ScriptedHttpServer::Mode::Answer, 200,
                                    "application/json", answer);
        Fixture f;
        f.account = apiAccount(provider.base() + "/player_api.php?username=u&password=p");

        const auto movie =
            bounded::waitFor(f.content->getMovieDetails(f.account, "1"), std::chrono::seconds(30));
        QVERIFY(std::holds_alternative<MovieDetails>(movie));
        const DetailsInfo &read = std::get<MovieDetails>(movie).info;
        QVERIFY(read.readable());
        QCOMPARE(read.plot.size(), provider_details::kMaxPlot);
        // A cut text ends with U+2026, the ellipsis, which counts within the cap.
        QVERIFY(read.plot.endsWith(QChar(0x2026)));
        // Everything before the ellipsis is the start of the original plot.
        QVERIFY(plot.startsWith(read.plot.chopped(1)));
        QCOMPARE(read.cast.size(), provider_details::kMaxCast);
        QCOMPARE(read.director.size(), provider_details::kMaxName);
        QCOMPARE(read.releaseDate.size(), provider_details::kMaxShort);

        ContentModel series;
        series.id = "1";
        const auto details = bounded::waitFor(
            f.content->getSeriesDetails(f.account, ContentRef::make(series)), std::chrono::seconds(30));
        QVERIFY(std::holds_alternative<SeriesDetails>(details));
        const SeriesDetails &seriesRead = std::get<SeriesDetails>(details);
        QCOMPARE(seriesRead.info.plot.size(), provider_details::kMaxPlot);
        QCOMPARE(seriesRead.episods.size(), 1);
        // Episode titles inside series details are cut to kMaxName as well.
        QCOMPARE(seriesRead.episods[0]->title.size(), provider_details::kMaxName);

        // One byte past kMaxDetailsBody, here all spaces, is refused with its own message.
        ScriptedHttpServer huge("provider", nullptr, ScriptedHttpServer::Mode::Answer, 200,
                                "application/json", QByteArray(ContentRepository::kMaxDetailsBody + 1, ' '));
        f.account = apiAccount(huge.base() + "/player_api.php?username=u&password=p");
        const auto refused =
            bounded::waitFor(f.content->getMovieDetails(f.account, "1"), std::chrono::seconds(30));
        QVERIFY(std::holds_alternative<Failure>(refused));
        QCOMPARE(std::get<Failure>(refused).message, QString("The provider's answer is too large"));
    }

    void cuttingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cut");
        QTest::newRow("short enough") << QString("abcd") << QString("abcd");
        // A cap of 4 keeps 3 characters and adds the ellipsis as the fourth.
        QTest::newRow("one over") << QString("abcde") << QString("abc") + QChar(0x2026);
        // A character outside the basic plane is never split in two.
        QTest::newRow("surrogate pair at the cut")
            << QString("ab") + QString::fromUcs4(U"\U0001F600") + "d" << QString("ab") + QChar(0x2026);
    }
    void cuttingText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cut);
        // In the surrogate row, "ab" plus a pair plus "d" is 5 UTF-16 units; keeping 3 would split
        // the pair, so only "ab" is kept and the result is 3 units long.
        QCOMPARE(provider_details::capped(text, 4), cut);
    }
};

QTEST_GUILESS_MAIN(TestContentRepository)
#include "tst_content_repository.moc"
