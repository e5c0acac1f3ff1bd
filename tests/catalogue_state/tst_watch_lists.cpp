/*
 * Exercises the mark lists that UserMarks keeps in storage as comma-joined strings, one key per
 * kind: watched and liked ids, resume positions stored as "id-progress", and locked categories.
 * Each test reads back the raw text under a key, or splits it with mark_codec, so the exact stored
 * form is what gets checked. That includes ids holding commas or backslashes staying whole while
 * plain lists keep their old form.
 */
#include "blocs/parental/locked_categories.h"
#include "catalogue_fixture.h"
#include "models/mark_codec.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "wait.h"

#include <QTest>

class TestWatchLists : public QObject {
    Q_OBJECT
private slots:
    void watchedKeepsNewestFirstOnce()
    {
        CatalogueFixture f;
        // markWatched returns true for a kind that has a watched list, and the first id is stored
        // alone, with no separator.
        QVERIFY(f.storage->marks().markWatched(ContentsType::movie, "7"));
        QCOMPARE(f.storage->getStringData(store_keys::watchedMovies), QString("7"));
        f.storage->marks().markWatched(ContentsType::movie, "9");
        f.storage->marks().markWatched(ContentsType::movie, "7");
        // Marking 7 a second time leaves it listed once, so the stored text is "9,7" and not
        // "7,9,7".
        QCOMPARE(f.storage->getStringData(store_keys::watchedMovies), QString("9,7"));
        f.storage->marks().markWatched(ContentsType::episod, "55-901");
        QCOMPARE(f.storage->getStringData(store_keys::watchedEpisods), QString("55-901"));
        // program has no watched list, so the call returns false.
        QVERIFY(!f.storage->marks().markWatched(ContentsType::program, "1"));
    }

    void likedToggles()
    {
        CatalogueFixture f;
        f.storage->marks().toggleLiked(ContentsType::channel, "3");
        // Each new like is appended, so "3" then "4" gives "3,4"; a second toggle of an id already
        // present removes it.
        f.storage->marks().toggleLiked(ContentsType::channel, "4");
        QCOMPARE(f.storage->getStringData(store_keys::favoriteChannels), QString("3,4"));
        f.storage->marks().toggleLiked(ContentsType::channel, "3");
        QCOMPARE(f.storage->getStringData(store_keys::favoriteChannels), QString("4"));
        QVERIFY(!f.storage->marks().toggleLiked(ContentsType::none, "3"));
    }

    // Ids may hold a comma (an M3U group "Sport, HD", a series id "Love,Death&Robots") or a backslash:
    // each stays one entry, and lists of ids without them are stored exactly as before.
    void idsWithCommasStayWhole()
    {
        CatalogueFixture f;
        const QString series = "Love,Death&Robots";
        f.storage->marks().toggleLiked(ContentsType::series, "Plain");
        f.storage->marks().toggleLiked(ContentsType::series, series);
        // liked() splits the stored text back into whole ids, so the comma inside the series id
        // does not make a third entry.
        QCOMPARE(f.storage->marks().liked(ContentsType::series), QStringList({"Plain", series}));
        f.storage->marks().toggleLiked(ContentsType::series, series); // unliking removes it
        QCOMPARE(f.storage->getStringData(store_keys::favoriteSeries), QString("Plain"));

        f.storage->marks().markWatched(ContentsType::episod, series + "-12");
        f.storage->marks().markWatched(ContentsType::episod, "a\\b-1");
        f.storage->marks().markWatched(ContentsType::episod, series + "-12");
        // The repeated episode id is listed once, as in the plain watched list above.
        QCOMPARE(f.storage->marks().watched(ContentsType::episod), QStringList({"a\\b-1", series + "-12"}));
        // Progress is written after a dash with two decimals, so 0.5 becomes "-0.50" behind the
        // key.
        f.storage->marks().saveProgress(ContentsType::episod, series + ":12", 0.5);
        QCOMPARE(mark_codec::splitList(f.storage->getStringData(store_keys::continueWatchEpisods)),
                 QStringList{series + ":12-0.50"});

        LockedCategories locked(*f.storage);
        locked.lock({"Sport, HD", "News"});
        // A second LockedCategories over the same storage shows the list was written through to
        // storage and not only kept in the first object.
        LockedCategories reread(*f.storage);
        reread.reload();
        QCOMPARE(reread.list(), QStringList({"Sport, HD", "News"}));
        // contains matches whole entries, so the text before the comma is not locked on its own.
        QVERIFY(!reread.contains("Sport"));
        QCOMPARE(f.storage->getLockedCategories(ContentsType::movie), QStringList({"Sport, HD", "News"}));

        // Lists written by hand or by an earlier version read as before.
        for (const QString &plain : {QString("1,2,3"), QString(",x,"), QString("50%")})
            QCOMPARE(mark_codec::joinList(mark_codec::splitList(plain)), plain);
        // A backslash before an ordinary character stays literal and does not join the entry to
        // the next one.
        QCOMPARE(mark_codec::splitList("a\\b,c"), QStringList({"a\\b", "c"}));
        // An empty stored string reads as no entries, not as one empty id.
        QCOMPARE(mark_codec::splitList(""), QStringList());
    }

    void continueWatchingReplacesTheKey()
    {
        CatalogueFixture f;
        // Seeds an older resume position for 12 that the save below must replace.
        f.storage->saveStringData(store_keys::continueWatchMovies, "5-0.50,12-0.10");
        f.storage->marks().saveProgress(ContentsType::movie, "12", 0.333);
        // The old "12-0.10" entry is dropped, the new one is put first, and 0.333 is rounded to
        // "0.33".
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies), QString("12-0.33,5-0.50"));
        f.storage->marks().saveProgress(ContentsType::episod, "55:901", 0.5);
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchEpisods), QString("55:901-0.50"));
    }
};

QTEST_GUILESS_MAIN(TestWatchLists)
#include "tst_watch_lists.moc"
