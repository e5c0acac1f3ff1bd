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
