/*
 * Tests the player-side logic with Qt Test. Stored settings and marks are read through a fresh
 * CatalogueFixture in each test: container choice, subtitle size and continue-watching lists. Pure
 * helpers are checked through data-driven rows: live badge, resume time text, saved fractions and
 * track menu labels. PlayerSession is driven through movie and episode stepping and the resume
 * question. One test plays demo media served by a separate provider process in a real MpvPlayer.
 * initTestCase must prepare mpv first, and the QTRY waits on the real player poll for up to kWait
 * milliseconds.
 */
#include "catalogue_fixture.h"
#include "demo_provider_process.h"

#include "models/play_address.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "player/player_transport.h"
#include "repositories/player/player_session.h"
#include "repositories/player/subtitle_size.h"
#include "repositories/player/track_menu.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "wait.h"

#include <QDateTime>
#include <QTest>

#include <memory>

class TestPlayerService : public QObject {
    Q_OBJECT

    static constexpr int kWait = 30000;

    // Parameters take language before title, but the aggregate order is id, title, language, so
    // the body swaps them back.
    static PlayerTrack track(const QString &id, const QString &language = {}, const QString &title = {})
    {
        return {id, title, language};
    }

    static ProviderAccount provider(const QString &server, const QString &user, const QString &password)
    {
        ProviderAccount::Fields fields;
        fields.server = server;
        fields.username = user;
        fields.password = password;
        return ProviderAccount(std::move(fields));
    }

private slots:
    void initTestCase()
    {
        QString error;
        // A false return fails the suite at once and shows the error text prepareMpv filled in.
        QVERIFY2(prepareMpv(&error), qPrintable(error));
    }

    // The container choice the address builder is given is the stored core key, as the user set it.
    void liveFormatChoice()
    {
        CatalogueFixture f;
        // Nothing is stored in a new fixture, so the choice comes back empty rather than as a
        // default.
        QCOMPARE(f.player->liveFormatChoice(), QString());
        f.storage->saveCoreData(store_keys::streamFormat, QStringLiteral("2"));
        QCOMPARE(f.player->liveFormatChoice(), QStringLiteral("2"));
    }

    void liveBadge_data()
    {
        // Rows are placed around a fixed now of 21:00, so each begin is that day shifted by
        // startDay at the given time.
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("startDay"); // relative to today
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("live");
        // The programme runs 20:00 to 22:00 and contains 21:00.
        QTest::newRow("running since this evening") << QTime(20, 0) << 0 << qint64(2 * 3600) << true;
        // It runs 23:30 to 02:30 and ended well before tonight's 21:00.
        QTest::newRow("running since yesterday 23:30") << QTime(23, 30) << -1 << qint64(3 * 3600) << false;
        QTest::newRow("ended") << QTime(19, 0) << 0 << qint64(3600) << false;
        QTest::newRow("later today") << QTime(21, 30) << 0 << qint64(3600) << false;
        // A programme beginning exactly at now is expected not to be live yet.
        QTest::newRow("starts this instant") << QTime(21, 0) << 0 << qint64(3600) << false;
    }

    void liveBadge()
    {
        QFETCH(QTime, start);
        QFETCH(int, startDay);
        QFETCH(qint64, length);
        QFETCH(bool, live);
        // A fixed instant keeps the rows independent of the clock on the test machine.
        const QDateTime now(QDate(2024, 3, 7), QTime(21, 0));
        const qint64 begin = QDateTime(now.date().addDays(startDay), start).toSecsSinceEpoch();
        QCOMPARE(PlayerRepository::isLive(begin, begin + length, now), live);
    }

    void trackMenus_data()
    {
        QTest::addColumn<QList<PlayerTrack>>("tracks");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("selected");
        // auto and no are the pseudo-tracks shown as AUTO and OFF. Real tracks show their language
        // in capitals, and a repeated language gains a count, as in ENG 2.
        const QList<PlayerTrack> usual{track("auto"), track("no"), track("1", "eng"), track("2", "eng"),
                                       track("3", "ger")};
        const QStringList usualLabels{"AUTO", "OFF", "ENG", "ENG 2", "GER"};
        QTest::newRow("two tracks in one language") << usual << "2" << usualLabels << 3;
        QTest::newRow("preselected") << usual << "3" << usualLabels << 4;
        QTest::newRow("off preselected") << usual << "no" << usualLabels << 1;
        QTest::newRow("pseudo-tracks once")
            << QList<PlayerTrack>{track("auto"), track("no"), track("auto"), track("1", "fre")} << "auto"
            << QStringList{"AUTO", "OFF", "FRE"} << 0;
        // A label joins language and title with " · ". It falls back to whichever one exists, and
        // to the track id when neither does.
        QTest::newRow("language and title, either, or the number")
            << QList<PlayerTrack>{track("auto"), track("no"), track("1", "eng", "English Commentary"),
                                  track("2", "", "Director"), track("3")}
            << "3" << QStringList{"AUTO", "OFF", "ENG · English Commentary", "Director", "3"} << 4;
        // Ten real tracks with languages l0 to l9 plus two pseudo-tracks give twelve entries, so
        // current "10" sits at index 11.
        QList<PlayerTrack> many{track("auto"), track("no")};
        for (int i = 0; i < 10; ++i)
            many << track(QString::number(i + 1), QStringLiteral("l%1").arg(i));
        QTest::newRow("tall menu is capped")
            << many << "10"
            << QStringList{"AUTO", "OFF", "L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"} << 11;
        // With no real track, the menu is empty and nothing is selected (-1).
        QTest::newRow("only pseudo-tracks")
            << QList<PlayerTrack>{track("auto"), track("no")} << "auto" << QStringList{} << -1;
        QTest::newRow("nothing") << QList<PlayerTrack>{} << "" << QStringList{} << -1;
    }

    void trackMenus()
    {
        QFETCH(QList<PlayerTrack>, tracks);
        QFETCH(QString, current);
        QFETCH(QStringList, labels);
        QFETCH(int, selected);
        CatalogueFixture f;
        // selected is the position of the current id within the built menu, not within the raw
        // track list.
        const TrackMenu menu = TrackMenu::of(tracks, current);
        QCOMPARE(TrackMenu::labels(menu.tracks, f.words), labels);
        QCOMPARE(menu.selected, selected);
    }

    // On the demo movie (audio eng, eng, ger; subtitles eng, ger), with the real player's lists and the
    // real 30-second steps at both edges.
    void realMediaStepsAndTracks()
    {
        DemoProviderProcess provider;
        // The media directory comes from the MIRELO_MEDIA_DIR environment variable handed to the
        // demo provider.
        QVERIFY(provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
        CatalogueFixture f;
        auto player = std::make_unique<MpvPlayer>(PlayerOutput{false, false});
        player->open(play_address::movie(provider.account(),
                                         ContentRef::make(ContentModel{.id = "1", .extension = "mp4"})));
        // Waiting for both the duration and the subtitle list makes sure the track lists are
        // loaded before menus are built.
        QTRY_COMPARE_WITH_TIMEOUT(qRound(player->duration()), 60, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(player->subtitleTrackList().size(), 4, kWait);

        const TrackMenu audio = TrackMenu::of(player->audioTrackList(), player->currentAudioTrack());
        // The file's tracks name no titles to the engine: the second English one is told by its count.
        QCOMPARE(TrackMenu::labels(audio.tracks, f.words),
                 QStringList({"AUTO", "OFF", "ENG", "ENG 2", "GER"}));
        // Index 2 is the first English track, the one the engine has current.
        QCOMPARE(audio.selected, 2);

        // Each step moves 30 seconds, clamped to the media: 20 back gives 0, 45 back gives 15, and
        // 50 ahead stops at the 60-second end.
        const struct {
            double from;
            bool ahead;
            double to;
        } steps[] = {{20, false, 0}, {30, false, 0}, {45, false, 15},
                     {10, true, 40}, {50, true, 60}, {30, true, 60}};
        for (const auto &s : steps) {
            player->seek(s.from);
            if (s.ahead)
                player_transport::seekAhead(*player);
            else
                player_transport::seekBack(*player);
            QCOMPARE(player->position(), s.to);
        }

        // 195 up clamps to 200, and 30 down lands on 20, so a volume step is 10.
        player->setVolume(195);
        player_transport::volumeUp(*player);
        QCOMPARE(player->volume(), 200.0);
        player->setVolume(30);
        player_transport::volumeDown(*player);
        QCOMPARE(player->volume(), 20.0);
    }

    void subtitleSize()
    {
        CatalogueFixture f;
        // With nothing stored, or a value that does not parse as a number ("big"), the size falls
        // back to 20.
        QCOMPARE(SubtitleSize(*f.storage).get(), 20.0);
        f.storage->saveCoreData(store_keys::subtitleSize, "26.5");
        QCOMPARE(SubtitleSize(*f.storage).get(), 26.5);
        f.storage->saveCoreData(store_keys::subtitleSize, "big");
        QCOMPARE(SubtitleSize(*f.storage).get(), 20.0);
    }

    void timeTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("40 minutes") << qint64(2400) << "40:00";
        QTest::newRow("4:07") << qint64(247) << "04:07";
        // 3909 s is 1 h 5 min 9 s. Hours appear only when non-zero, and every field is two digits.
        QTest::newRow("1:05:09") << qint64(3909) << "01:05:09";
        QTest::newRow("zero") << qint64(0) << "00:00";
    }
    void timeTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(PlayerSession::resumeTimeText(seconds), expected);
    }

    void savedFractions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("saved"); // -1: nothing
        // 3 % and 99.5 % store nothing, nor does a zero or sub-second length. 5.5 % and 50 % are
        // kept.
        QTest::newRow("3 %") << 6.0 << 200.0 << -1.0;
        QTest::newRow("just above 5 %") << 11.0 << 200.0 << 0.055;
        // 100.9 s counts as whole seconds here, giving exactly 100/200 = 0.5 under QCOMPARE's
        // fuzzy compare.
        QTest::newRow("50 %") << 100.9 << 200.0 << 0.5;
        QTest::newRow("99.5 %") << 199.0 << 200.0 << -1.0;
        QTest::newRow("no length") << 30.0 << 0.0 << -1.0;
        QTest::newRow("under a second long") << 0.5 << 0.9 << -1.0;
    }
    void savedFractions()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(double, saved);
        const std::optional<double> fraction = PlayerSession::continueFraction(position, duration);
        // A saved value of -1 in the rows stands for an empty optional.
        QCOMPARE(fraction.has_value(), saved >= 0);
        if (fraction)
            QCOMPARE(*fraction, saved);
    }

    // Movies in two categories; the player steps within one, in the state's order, without wrapping.
    void movieSteps_data()
    {
        // The list order is a1, a2, b1, a3, so stepping from a2 skips b1 in category B and reaches
        // a3.
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("to"); // "" : nothing changes
        QTest::newRow("next within the category") << "a1" << true << "a2";
        QTest::newRow("skips another category") << "a2" << true << "a3";
        QTest::newRow("next on the last") << "a3" << true << "";
        QTest::newRow("previous") << "a3" << false << "a2";
        QTest::newRow("previous on the first") << "a1" << false << "";
    }
    void movieSteps()
    {
        QFETCH(QString, from);
        QFETCH(bool, next);
        QFETCH(QString, to);
        QList<ContentModel> fields;
        for (const auto &[id, category] : {std::pair{"a1", "A"}, {"a2", "A"}, {"b1", "B"}, {"a3", "A"}})
            fields.append(ContentModel{.id = id,
                                       .categoryId = category,
                                       .title = QStringLiteral("Movie ") + id,
                                       .extension = "mkv"});
        // Order in this list is the order stepping follows.
        const ContentList movies = contentListOf(fields);
        PlayerSession session(provider("http://h", "u", "p"));
        // An unknown id fails and leaves the session closed.
        QVERIFY(!session.openMovie(movies, "missing"));
        QVERIFY(!session.isOpen());
        QVERIFY(session.openMovie(movies, from));
        // stepMovie reports whether it moved. On failure, the session keeps its item.
        QCOMPARE(session.stepMovie(movies, next), !to.isEmpty());
        const QString now = to.isEmpty() ? from : to;
        QCOMPARE(session.itemId(), now);
        QCOMPARE(session.title(), "Movie " + now);
        // The play URL is built from the account fields, the content id and its extension.
        QCOMPARE(session.playUrl(), "http://h/movie/u/p/" + now + ".mkv");
        QCOMPARE(session.continueKey(), now);
        // A movie that left the list (a new catalogue) is not stepped from.
        QVERIFY(!session.stepMovie({}, next));
        QCOMPARE(session.itemId(), now);
    }

    // Episodes step within the selected season; the strip's choice wins over next/previous.
    void episodSteps()
    {
        // Episodes 1 to 3 belong to season 1 and 4 to 6 to season 2, all in series s9.
        QList<EpisodPtr> all;
        for (int i = 1; i <= 6; ++i)
            all.append(
                std::make_shared<EpisodModel>(EpisodModel{.id = QString::number(i),
                                                          .seriesId = "s9",
                                                          .season = i <= 3 ? "1" : "2",
                                                          .m3uUrl = "http://m3u/" + QString::number(i)}));
        // The filter keeps the input order, so season 2 starts with episode 4.
        const QList<EpisodPtr> season = PlayerSession::seasonEpisods(all, "2");
        QCOMPARE(season.size(), 3);
        QCOMPARE(season.first()->id, QStringLiteral("4"));

        // An m3u account plays each episode's own m3uUrl instead of building a URL from
        // credentials.
        PlayerSession session(ProviderAccount::m3u(QStringLiteral("http://m3u/list")));
        QVERIFY(session.openEpisod(all, "6"));
        QCOMPARE(session.playUrl(), QStringLiteral("http://m3u/6"));
        // The watched mark joins series and episode with '-', while the continue key uses ':'.
        QCOMPARE(session.watchedKey(), QStringLiteral("s9-6"));
        QCOMPARE(session.continueKey(), QStringLiteral("s9:6"));
        // stepEpisod returns the new item's index in the given season list, or -1 without moving.
        QCOMPARE(session.stepEpisod(season, true), -1);   // last of the season
        // An explicit index overrides the next/previous direction.
        QCOMPARE(session.stepEpisod(season, true, 0), 0); // chosen in the strip
        QCOMPARE(session.itemId(), QStringLiteral("4"));
        QCOMPARE(session.stepEpisod(season, false), -1);
        QCOMPARE(session.stepEpisod(season, true), 1);
        QCOMPARE(session.itemId(), QStringLiteral("5"));
        // An index outside the season list is refused.
        QCOMPARE(session.stepEpisod(season, true, 7), -1);                              // beyond the season
        // The current episode 5 is not in season 1, so no step is taken and the item stays.
        QCOMPARE(session.stepEpisod(PlayerSession::seasonEpisods(all, "1"), true), -1); // not in that season
        QCOMPARE(session.itemId(), QStringLiteral("5"));
    }

    // The question comes once, from the second second, only on a screen opened with a saved position; a
    // step re-arms it with the new item's progress.
    void resumeQuestion()
    {
        auto movie = [](const char *id, double progress) {
            return ContentModel{.id = id, .categoryId = "A", .extension = "mp4", .progress = progress};
        };
        const ContentList movies = contentListOf({movie("1", 0.40), movie("2", 0.0), movie("3", 0.25)});

        // A default-constructed session needs no account for the resume logic.
        PlayerSession saved;
        QVERIFY(saved.openMovie(movies, "1"));
        QCOMPARE(saved.progress(), 0.40);
        QVERIFY(!saved.takeResumeSecond(1.9, 6000)); // too early
        // 0.40 of 6000.7 s is 2400.28, reported as whole second 2400.
        QCOMPARE(saved.takeResumeSecond(2.0, 6000.7).value_or(-1), qint64(2400));
        QVERIFY(saved.resumeAsked());
        QVERIFY(!saved.takeResumeSecond(3.0, 6000)); // asked once
        QVERIFY(saved.stepMovie(movies, true));
        // Stepping clears the asked flag, so the next item can be asked about.
        QVERIFY(!saved.resumeAsked());
        QVERIFY(!saved.takeResumeSecond(5.0, 100)); // movie 2 has nothing saved
        QVERIFY(saved.stepMovie(movies, true));
        // Movie 3 has progress 0.25 of 100 s, giving 25.
        QCOMPARE(saved.takeResumeSecond(5.0, 100).value_or(-1), qint64(25));

        PlayerSession unsaved;
        QVERIFY(unsaved.openMovie(movies, "2"));
        QVERIFY(unsaved.stepMovie(movies, true));
        QCOMPARE(unsaved.progress(), 0.25);
        // The question is armed only if the screen opened on an item with saved progress, even
        // after stepping to one that has it.
        QVERIFY(!unsaved.takeResumeSecond(5.0, 100)); // never set up at opening
    }

    void continueWatching()
    {
        CatalogueFixture f;
        // The list is stored as comma-separated id-fraction pairs with two decimals.
        f.storage->saveStringData(store_keys::continueWatchMovies, "5-0.50,12-0.10,7-0.20");
        QVERIFY(f.storage->marks().saveProgress(ContentsType::movie, "12", 0.333));
        // Saving moves the entry to the front as 0.33 and keeps the others in their order.
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies),
                 QStringLiteral("12-0.33,5-0.50,7-0.20"));
        QVERIFY(f.storage->marks().saveProgress(ContentsType::episod, "4:40", 0.5));
        // Episode keys use the series:episode form and go to a separate store key.
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchEpisods), QStringLiteral("4:40-0.50"));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPlayerService)
#include "tst_player_service.moc"
