#include "blocs/parental/locked_categories.h"
#include "catalogue_fixture.h"
#include "repositories/storage/store_keys.h"
#include "wait.h"

#include <QTest>

class TestWatchLists : public QObject {
    Q_OBJECT
private slots:
    void watchedKeepsNewestFirstOnce()
    {
        CatalogueFixture f;
        QVERIFY(bounded::waitFor(f.player->watched(ContentsType::movie, "7")));
        QCOMPARE(f.storage->getStringData(store_keys::watchedMovies), QString("7"));
        bounded::waitFor(f.player->watched(ContentsType::movie, "9"));
        bounded::waitFor(f.player->watched(ContentsType::movie, "7"));
        QCOMPARE(f.storage->getStringData(store_keys::watchedMovies), QString("9,7"));
        bounded::waitFor(f.player->watched(ContentsType::episod, "55-901"));
        QCOMPARE(f.storage->getStringData(store_keys::watchedEpisods), QString("55-901"));
        QVERIFY(!bounded::waitFor(f.player->watched(ContentsType::program, "1")));
    }

    void likedToggles()
    {
        CatalogueFixture f;
        bounded::waitFor(f.player->liked(ContentsType::channel, "3"));
        bounded::waitFor(f.player->liked(ContentsType::channel, "4"));
        QCOMPARE(f.storage->getStringData(store_keys::favoriteChannels), QString("3,4"));
        bounded::waitFor(f.player->liked(ContentsType::channel, "3"));
        QCOMPARE(f.storage->getStringData(store_keys::favoriteChannels), QString("4"));
        QVERIFY(!bounded::waitFor(f.player->liked(ContentsType::none, "3")));
    }

    // Ids may hold a comma (an M3U group "Sport, HD", a series id "Love,Death&Robots") or a backslash:
    // each stays one entry, and lists of ids without them are stored exactly as before.
    void idsWithCommasStayWhole()
    {
        CatalogueFixture f;
        const QString series = "Love,Death&Robots";
        bounded::waitFor(f.player->liked(ContentsType::series, "Plain"));
        bounded::waitFor(f.player->liked(ContentsType::series, series));
        QCOMPARE(f.storage->getFavoriteContents(ContentsType::series), QStringList({"Plain", series}));
        bounded::waitFor(f.player->liked(ContentsType::series, series)); // unliking removes it
        QCOMPARE(f.storage->getStringData(store_keys::favoriteSeries), QString("Plain"));

        bounded::waitFor(f.player->watched(ContentsType::episod, series + "-12"));
        bounded::waitFor(f.player->watched(ContentsType::episod, "a\\b-1"));
        bounded::waitFor(f.player->watched(ContentsType::episod, series + "-12"));
        QCOMPARE(f.storage->getWatchedContents(ContentsType::episod), QStringList({"a\\b-1", series + "-12"}));
        bounded::waitFor(f.player->saveToContinueWatching(ContentsType::episod, series + ":12", 0.5));
        QCOMPARE(StorageRepository::splitCommaList(f.storage->getStringData(store_keys::continueWatchEpisods)),
                 QStringList{series + ":12-0.50"});

        LockedCategories locked(*f.storage);
        locked.lock({"Sport, HD", "News"});
        LockedCategories reread(*f.storage);
        reread.reload();
        QCOMPARE(reread.list(), QStringList({"Sport, HD", "News"}));
        QVERIFY(!reread.contains("Sport"));
        QCOMPARE(f.storage->getLockedCategories(ContentsType::movie), QStringList({"Sport, HD", "News"}));

        // Lists written by hand or by an earlier version read as before.
        for (const QString &plain : {QString("1,2,3"), QString(",x,"), QString("50%")})
            QCOMPARE(StorageRepository::joinCommaList(StorageRepository::splitCommaList(plain)), plain);
        QCOMPARE(StorageRepository::splitCommaList("a\\b,c"), QStringList({"a\\b", "c"}));
        QCOMPARE(StorageRepository::splitCommaList(""), QStringList());
    }

    void continueWatchingReplacesTheKey()
    {
        CatalogueFixture f;
        f.storage->saveStringData(store_keys::continueWatchMovies, "5-0.50,12-0.10");
        bounded::waitFor(f.player->saveToContinueWatching(ContentsType::movie, "12", 0.333));
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchMovies), QString("12-0.33,5-0.50"));
        bounded::waitFor(f.player->saveToContinueWatching(ContentsType::episod, "55:901", 0.5));
        QCOMPARE(f.storage->getStringData(store_keys::continueWatchEpisods), QString("55:901-0.50"));
    }
};

QTEST_GUILESS_MAIN(TestWatchLists)
#include "tst_watch_lists.moc"
