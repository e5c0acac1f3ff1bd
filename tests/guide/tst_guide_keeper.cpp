#include "guide_fixture.h"
#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_keeper.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace guide_fixture;

// The keeper of the selected playlist's guide against a real HTTP server and real guide files: it imports
// on a worker when the guide is due, keeps the saved guide when a refresh fails and says so once, and
// removes the guide with its playlist.
class TestGuideKeeper : public QObject {
    Q_OBJECT

    // A programme on air now: the keeper dates its checks by the real clock, as the guide file does.
    static QByteArray onAirNow(const char *title)
    {
        const auto at = [](qint64 offset) {
            return QDateTime::currentDateTimeUtc().addSecs(offset).toString(QStringLiteral("yyyyMMddhhmmss"))
                       .toLatin1() + " +0000";
        };
        return tv(programme("c.tv", at(-1800).constData(), at(1800).constData(), title));
    }

    static GuidePlaylist playlist(const QString &name, const QString &source)
    {
        ChannelModel channel;
        channel.id = QStringLiteral("7");
        channel.title = QStringLiteral("Channel Seven");
        channel.tvgId = QStringLiteral("c.tv");
        return GuidePlaylist{name, {source}, {ChannelRef::make(channel)}, 0};
    }

private slots:
    void importsWhenDueThenKeepsTheGuideThroughFailures()
    {
        QTemporaryDir cache;
        int status = 200;
        ScriptedHttpServer server([&status](const QByteArray &, const QByteArray &) {
            ScriptedHttpServer::Answer answer;
            answer.status = status;
            answer.contentType = "application/xml";
            answer.body = status == 200 ? gzip(onAirNow("Noon News"))
                                        : QByteArray("down");
            return answer;
        });
        const QString source = server.origin() + QStringLiteral("/xmltv.php?username=u&password=p");
        GuideKeeper keeper(cache.path());
        QSignalSpy failures(&keeper, &GuideKeeper::refreshFailed);

        keeper.select(playlist(QStringLiteral("home"), source));
        QVERIFY(keeper.importing()); // the switch itself does not wait for the guide
        QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        QCOMPARE(keeper.nowNext()->nowTitle(QStringLiteral("7")), QStringLiteral("Noon News"));
        QCOMPARE(server.requests(), 1);

        // A guide fetched today is not fetched again on the next switch.
        keeper.select(playlist(QStringLiteral("home"), source));
        QVERIFY(!keeper.importing());

        // Once due, a refresh that fails leaves the saved guide and is told once, however often it fails.
        status = 500;
        keeper.setMaxAge(0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            keeper.select(playlist(QStringLiteral("home"), source));
            QVERIFY(keeper.importing());
            QVERIFY(waitUntil([&] { return !keeper.importing(); }));
            QCOMPARE(keeper.nowNext()->nowTitle(QStringLiteral("7")), QStringLiteral("Noon News"));
        }
        QCOMPARE(server.requests(), 3);
        QCOMPARE(failures.count(), 1);
        QVERIFY(!failures.first().first().toString().contains(QStringLiteral("password")));
    }

    // Another shift for the playlist reads its guide again at once, although it is not due, with every
    // programme moved by it; one set while an import runs waits for it.
    void shiftChangeReadsTheGuideAgain()
    {
        QTemporaryDir cache;
        ScriptedHttpServer server([](const QByteArray &, const QByteArray &) {
            return ScriptedHttpServer::Answer{.contentType = "application/xml", .body = onAirNow("Noon News")};
        });
        GuideKeeper keeper(cache.path());
        keeper.select(playlist(QStringLiteral("home"), server.origin() + QStringLiteral("/guide.xml")));
        keeper.setShift(-3); // while the first import runs
        QVERIFY(waitUntil([&] { return !keeper.importing() && server.requests() == 2; }));
        QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(keeper.nowNext()->nowTitle(QStringLiteral("7")).isEmpty());
        auto database = GuideDatabase::open(keeper.databasePath());
        QVERIFY(database->nowNext(QStringLiteral("7"), now - 3 * 3600).now);

        keeper.setShift(2);
        QVERIFY(keeper.importing());
        QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        QCOMPARE(server.requests(), 3);
        database = GuideDatabase::open(keeper.databasePath());
        QVERIFY(database->nowNext(QStringLiteral("7"), now + 2 * 3600).now);
        QVERIFY(!database->nowNext(QStringLiteral("7"), now - 3 * 3600).now);
        keeper.setShift(2); // the same again: nothing to do
        QVERIFY(!keeper.importing());
    }

    void guideGoesWithItsPlaylistAndWithTheCache()
    {
        QTemporaryDir cache;
        ScriptedHttpServer server(ScriptedHttpServer::Answer{
            .contentType = "application/xml",
            .body = onAirNow("Noon News")});
        GuideKeeper keeper(cache.path());
        for (const QString name : {QStringLiteral("first"), QStringLiteral("second")}) {
            keeper.select(playlist(name, server.origin() + QStringLiteral("/epg.xml")));
            QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        }
        const QString first = GuideDatabase::fileFor(cache.path(), QStringLiteral("first"));
        const QString second = GuideDatabase::fileFor(cache.path(), QStringLiteral("second"));
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));

        keeper.removePlaylist(QStringLiteral("first"));
        QVERIFY(!QFileInfo::exists(first));
        QCOMPARE(keeper.nowNext()->nowTitle(QStringLiteral("7")), QStringLiteral("Noon News"));

        keeper.removePlaylist(QStringLiteral("second")); // the one on screen
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(keeper.nowNext()->nowTitle(QStringLiteral("7")).isEmpty());

        keeper.select(playlist(QStringLiteral("second"), server.origin() + QStringLiteral("/epg.xml")));
        QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        QVERIFY(QFileInfo::exists(second));
        // What an import stopped by force left behind goes with the cache, with or without its guide.
        QFile leftover(GuideDatabase::fileFor(cache.path(), QStringLiteral("third")) + QStringLiteral("-import"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        keeper.clearAll();
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(QDir(cache.filePath(QStringLiteral("guide"))).isEmpty());
        QVERIFY(keeper.nowNext()->nowTitle(QStringLiteral("7")).isEmpty());
    }

    void removalDuringAnImportLeavesNoGuide()
    {
        QTemporaryDir cache;
        const ScriptedHttpServer::Answer guide{
            .contentType = "application/xml",
            .body = onAirNow("Noon News")};
        ScriptedHttpServer::Answer held = guide;
        held.held = true;
        ScriptedHttpServer server(held);
        GuideKeeper keeper(cache.path());
        keeper.select(playlist(QStringLiteral("gone"), server.origin() + QStringLiteral("/epg.xml")));
        QVERIFY(waitUntil([&] { return server.heldCount() == 1; }));
        keeper.removePlaylist(QStringLiteral("gone"));
        server.answerHeld(guide);
        QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        QVERIFY(!QFileInfo::exists(GuideDatabase::fileFor(cache.path(), QStringLiteral("gone"))));
    }

    // The shift a guide was read with is saved in it: the next start, whose playlist has another shift
    // (changed just before quitting), reads the guide again although it is not due; one with the same
    // shift does not.
    void savedShiftDecidesOnTheNextStart()
    {
        QTemporaryDir cache;
        ScriptedHttpServer server([](const QByteArray &, const QByteArray &) {
            return ScriptedHttpServer::Answer{.contentType = "application/xml", .body = onAirNow("Noon News")};
        });
        const QString source = server.origin() + QStringLiteral("/guide.xml");
        QString path;
        {
            GuideKeeper keeper(cache.path());
            keeper.select(playlist(QStringLiteral("home"), source));
            QVERIFY(waitUntil([&] { return !keeper.importing(); }));
            path = keeper.databasePath();
        }
        QCOMPARE(GuideDatabase::open(path)->shiftHours(), 0.0);

        GuidePlaylist shifted = playlist(QStringLiteral("home"), source);
        shifted.shiftHours = 2;
        {
            GuideKeeper keeper(cache.path());
            keeper.select(shifted);
            QVERIFY(keeper.importing());
            QVERIFY(waitUntil([&] { return !keeper.importing(); }));
        }
        QCOMPARE(server.requests(), 2);
        auto database = GuideDatabase::open(path);
        QCOMPARE(database->shiftHours(), 2.0);
        QVERIFY(database->nowNext(QStringLiteral("7"), QDateTime::currentSecsSinceEpoch() + 2 * 3600).now);

        GuideKeeper keeper(cache.path());
        keeper.select(shifted);
        QVERIFY(!keeper.importing());
        QCOMPARE(server.requests(), 2);
    }
};

QTEST_GUILESS_MAIN(TestGuideKeeper)
#include "tst_guide_keeper.moc"
