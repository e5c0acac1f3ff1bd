#include "demo_provider_process.h"
#include "live_stream_server.h"

#include "player/mpv_core.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "stream_fault_switch.h"

#include <mpv/client.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>

// A second libmpv client on the player's engine that watches what the engine itself reports, so that a test
// can wait for the engine to confirm a step instead of sleeping. libmpv hands a changed value to its clients
// one after another in a single pass, the player's own (the older) first.
class EngineWatch {
public:
    explicit EngineWatch(const MpvPlayer &player)
        : m_handle(mpv_create_client(player.core()->handle(), "engine-watch"))
    {
        mpv_observe_property(m_handle, 0, "volume", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_handle, 0, "pause", MPV_FORMAT_FLAG);
    }
    ~EngineWatch() { mpv_destroy(m_handle); }
    EngineWatch(const EngineWatch &) = delete;
    EngineWatch &operator=(const EngineWatch &) = delete;

    // Blocks, without running the event loop (so the player cannot take its own reports meanwhile), until
    // the engine reports `value` for `property`; false after `timeout`.
    bool reported(const char *property, double value,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout.count()) {
            const mpv_event *event = mpv_wait_event(m_handle, (timeout.count() - clock.elapsed()) / 1000.0);
            if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
                continue;
            const auto *change = static_cast<const mpv_event_property *>(event->data);
            if (qstrcmp(change->name, property) != 0 || !change->data)
                continue;
            const double now = change->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(change->data)
                               : change->format == MPV_FORMAT_FLAG ? *static_cast<int *>(change->data)
                                                                   : qQNaN();
            if (now == value)
                return true;
        }
        return false;
    }

private:
    mpv_handle *m_handle;
};

// Lets the player take every report the engine has for it now, and returns when it has. (Once the watch has
// a value, the player's report of it is waiting too.)
[[nodiscard]] static bool playerTookTheEnginesReports(MpvPlayer &player)
{
    mpv_wakeup(player.core()->handle()); // posts the player's drain, unless one is already waiting
    bool drained = false;
    // Queued calls run in order: this one after the drain.
    QMetaObject::invokeMethod(
        &player, [&drained] { drained = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&drained] { return drained; }, 10000);
}

// The player without picture or sound, against media served over HTTP on loopback.
class TestMpvPlayer : public QObject {
    Q_OBJECT

    static constexpr int kWait = 30000;

    DemoProviderProcess m_provider;

    QString movieAddress(int id = 1) const
    {
        return m_provider.base() + QStringLiteral("/movie/demo/demo/%1.mp4").arg(id);
    }

    static std::unique_ptr<MpvPlayer> headless()
    {
        return std::make_unique<MpvPlayer>(PlayerOutput{false, false});
    }

    static QByteArray liveMedia()
    {
        QFile file(qEnvironmentVariable("MIRELO_MEDIA_DIR") + QStringLiteral("/live.ts"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList ids(const QList<PlayerTrack> &tracks)
    {
        QStringList out;
        for (const PlayerTrack &t : tracks)
            out << t.id;
        return out;
    }

    static QStringList languages(const QList<PlayerTrack> &tracks)
    {
        QStringList out;
        for (const PlayerTrack &t : tracks)
            out << t.language;
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
    }

    void opensAndObservesTheMovie()
    {
        auto player = headless();
        QSignalSpy loaded(player.get(), &MpvPlayer::fileLoaded);
        QSignalSpy playing(player.get(), &MpvPlayer::playingChanged);
        player->open(movieAddress());
        QCOMPARE(player->queue(), QStringList());
        QVERIFY(loaded.wait(kWait));

        QTRY_COMPARE_WITH_TIMEOUT(qRound(player->duration()), 60, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.5, kWait);
        QVERIFY(player->playing());
        QVERIFY(!playing.isEmpty() && playing.first().first().toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!player->buffering(), kWait);
        QCOMPARE(player->queue(), QStringList{movieAddress()});
        QVERIFY(player->seekable());
        QVERIFY(!player->error().isError());
        // The received data reaches ahead of the picture.
        QTRY_VERIFY_WITH_TIMEOUT(player->bufferedPosition() > player->position() + 1, kWait);

        // Pseudo-tracks first, then the media's own in its order, with language and title.
        QTRY_COMPARE_WITH_TIMEOUT(ids(player->audioTrackList()), QStringList({"auto", "no", "1", "2", "3"}),
                                  kWait);
        // (The MP4 keeps no track titles, so only the languages can be checked.)
        const QList<PlayerTrack> audio = player->audioTrackList();
        QCOMPARE(languages(audio), QStringList({"", "", "eng", "eng", "ger"}));
        const QList<PlayerTrack> subtitles = player->subtitleTrackList();
        QCOMPARE(ids(subtitles), QStringList({"auto", "no", "1", "2"}));
        QCOMPARE(languages(subtitles), QStringList({"", "", "eng", "ger"}));
        QCOMPARE(player->audioTracksVariant().at(4).toMap().value("language").toString(),
                 QStringLiteral("ger"));
        QCOMPARE(player->currentAudioTrack(), QStringLiteral("1"));
    }

    void pausesSeeksAndSetsTheVolume()
    {
        auto player = headless();
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);

        player->pause();
        QVERIFY(!player->playing());
        player->seek(30);
        QCOMPARE(player->position(), 30.0);
        // The engine confirms the jump while paused, and the position then stays.
        QSignalSpy moved(player.get(), &MpvPlayer::positionChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty() && qAbs(player->position() - 30) < 0.5, kWait);
        player->playOrPause();
        QVERIFY(player->playing());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 30.5, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(player->bufferedPosition() > 31, kWait);

        const struct {
            double asked;
            double expected;
        } volumes[] = {{150, 150}, {250, 200}, {-5, 0}, {100, 100}};
        for (const auto &v : volumes) {
            player->setVolume(v.asked);
            QCOMPARE(player->volume(), v.expected);
        }
        // Down and at once up again: the engine reports the lower value after the second step was asked
        // for; that report must not undo the second step. The same for pause and play.
        EngineWatch engine(*player);
        QVERIFY(engine.reported("volume", 100));
        QVERIFY(playerTookTheEnginesReports(*player));
        player->setVolume(90);
        QVERIFY(engine.reported("volume", 90)); // applied, and its report waits for the player
        QSignalSpy reported(player.get(), &MpvPlayer::volumeChanged);
        player->setVolume(100);
        QVERIFY(playerTookTheEnginesReports(*player)); // the lower value, while the step up is on its way
        QVERIFY(engine.reported("volume", 100));
        QVERIFY(playerTookTheEnginesReports(*player));
        for (const QList<QVariant> &report : reported)
            QCOMPARE(report.first().toDouble(), 100.0);
        QCOMPARE(player->volume(), 100.0);
        player->pause();
        QVERIFY(engine.reported("pause", 1));
        QSignalSpy playing(player.get(), &MpvPlayer::playingChanged);
        player->play();
        QVERIFY(playerTookTheEnginesReports(*player));
        QVERIFY(engine.reported("pause", 0));
        QVERIFY(playerTookTheEnginesReports(*player));
        for (const QList<QVariant> &report : playing)
            QVERIFY(report.first().toBool());
        QVERIFY(player->playing());
    }

    void selectsTracks_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("current");
        QTest::newRow("audio ger") << true << "3"
                                   << "3";
        QTest::newRow("audio off") << true << "no"
                                   << "no";
        QTest::newRow("audio auto") << true << "auto"
                                    << "1";
        QTest::newRow("subtitle ger") << false << "2"
                                      << "2";
        QTest::newRow("subtitle off") << false << "no"
                                      << "no";
        QTest::newRow("subtitle auto") << false << "auto"
                                       << "1";
    }

    void selectsTracks()
    {
        QFETCH(bool, audio);
        QFETCH(QString, asked);
        QFETCH(QString, current);
        auto player = headless();
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);
        auto read = [&] { return audio ? player->currentAudioTrack() : player->currentSubtitleTrack(); };
        // Start from another choice so that the change is visible.
        audio ? player->setAudioTrack(QStringLiteral("2")) : player->setSubtitleTrack(QStringLiteral("no"));
        QTRY_COMPARE_WITH_TIMEOUT(read(), audio ? QStringLiteral("2") : QStringLiteral("no"), kWait);
        audio ? player->setAudioTrack(asked) : player->setSubtitleTrack(asked);
        QTRY_COMPARE_WITH_TIMEOUT(read(), current, kWait);
        QVERIFY(!player->error().isError());
    }

    void missingAddressIsAnError()
    {
        auto player = headless();
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        player->open(m_provider.base() + QStringLiteral("/movie/demo/demo/missing"));
        QVERIFY(failed.wait(kWait));
        const PlayerError error = player->error();
        QCOMPARE(error.kind, PlayerError::Kind::Engine);
        QCOMPARE(error.code, -13); // libmpv: loading failed
        QVERIFY(!player->errorText().isEmpty());
        QVERIFY(!player->playing());
        QVERIFY(!player->buffering());
        QCOMPARE(failed.size(), 1);

        // Opening something that works clears the error.
        player->open(movieAddress());
        QVERIFY(!player->error().isError());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);
    }

    // A provider's address that is no network stream (a local file, libmpv's own protocols) fails as an
    // unloadable address does; libmpv never opens it.
    void addressesOutsideTheNetworkAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        const QString movie = QDir(qEnvironmentVariable("MIRELO_MEDIA_DIR")).absoluteFilePath(QStringLiteral("movie.mp4"));
        QVERIFY(QFile::exists(movie));
        QTest::newRow("file url") << QUrl::fromLocalFile(movie).toString();
        QTest::newRow("bare path") << movie;
        QTest::newRow("edl") << QStringLiteral("edl://%1,0,2").arg(movie);
        QTest::newRow("av") << QStringLiteral("av://lavfi:testsrc");
        QTest::newRow("memory") << QStringLiteral("memory://#EXTM3U");
    }

    void addressesOutsideTheNetworkAreRefused()
    {
        QFETCH(QString, address);
        auto player = headless();
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        player->open(address);
        QVERIFY(failed.wait(kWait));
        QCOMPARE(player->error().kind, PlayerError::Kind::Engine);
        QCOMPARE(player->error().code, -13); // libmpv: loading failed
        QVERIFY(!player->playing());
        QCOMPARE(player->position(), 0.0);
        QCOMPARE(player->duration(), 0.0);

        // A network stream right after plays.
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);
    }

    // A channel that answers only a known player coming from its own page: the headers go with their load,
    // and a load without them is refused again (they do not stay behind for the next one).
    void sendsEachLoadsRequestHeaders()
    {
        auto player = headless();
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        const QString guarded = m_provider.base() + QStringLiteral("/world/guarded/5.ts");
        m_provider.stats(true);
        player->open(guarded, PlayerLoadOptions{QStringLiteral("WorldTV-Player/2.1"),
                                                m_provider.base() + QStringLiteral("/world/"),
                                                QStringLiteral("http://origin.example")});
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.5, kWait);
        QVERIFY(failed.isEmpty());
        QJsonObject stats = m_provider.stats(true);
        QVERIFY(stats.value("world/5").toInt() >= 1);
        QVERIFY(stats.value("world/with-origin").toInt() >= 1);
        QCOMPARE(stats.value("world/denied").toInt(), 0);

        player->open(guarded);
        QVERIFY(failed.wait(kWait));
        QCOMPARE(player->error().kind, PlayerError::Kind::Engine);
        stats = m_provider.stats();
        QVERIFY(stats.value("world/denied").toInt() >= 1);
        QCOMPARE(stats.value("world/5").toInt(), 0);
    }

    void replacedItemIsNoError()
    {
        auto player = headless();
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        QSignalSpy ended(player.get(), &MpvPlayer::endReached);
        player->open(movieAddress(1));
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);
        player->seek(20);
        // A playing item replaced, and a failing one replaced before it could fail.
        player->open(movieAddress(2));
        player->open(m_provider.base() + QStringLiteral("/movie/demo/demo/missing"));
        player->open(movieAddress(3));
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.5, kWait);
        QVERIFY(player->position() < 20);
        QCOMPARE(player->queue(), QStringList{movieAddress(3)});
        QVERIFY(failed.isEmpty());
        QVERIFY(ended.isEmpty());
        QVERIFY(player->playing());
    }

    void endOfMovieIsNoError()
    {
        auto player = headless();
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        QSignalSpy ended(player.get(), &MpvPlayer::endReached);
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, kWait);
        player->seek(player->duration() - 1);
        QVERIFY(ended.wait(kWait));
        QVERIFY(!player->playing());
        QVERIFY(failed.isEmpty());
    }

    void positionUpdatesAreThrottled()
    {
        auto player = headless();
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.2, kWait);
        QSignalSpy moved(player.get(), &MpvPlayer::positionChanged);
        QElapsedTimer clock;
        clock.start();
        const double from = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > from + 2, kWait);
        // The engine reports every frame (25 a second); the player passes on about 12.
        const qint64 allowed = clock.elapsed() / 80 + 2;
        QVERIFY2(moved.size() <= allowed,
                 qPrintable(QStringLiteral("%1 updates, at most %2").arg(moved.size()).arg(allowed)));
        QVERIFY(moved.size() >= 5);
    }

    void liveStreamSurvivesAShortDrop()
    {
        const QByteArray media = liveMedia();
        QVERIFY(!media.isEmpty());
        LiveStreamServer server(media, 60, {.dropAtMs = 4000, .outageMs = 1500});
        QVERIFY(server.listen());
        auto player = headless();
        // Only the reconnects may bridge the drop here, not a reopen.
        player->setStallTimeout(120000);
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        QSignalSpy reloaded(player.get(), &MpvPlayer::fileLoaded);
        player->open(server.address());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1, kWait);
        QVERIFY(!player->seekable());
        // Well past the cut: FFmpeg reconnected within the same item.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 9, 60000);
        QVERIFY(server.requests() >= 2);
        QCOMPARE(reloaded.size(), 1);
        QVERIFY2(failed.isEmpty(), qPrintable(player->errorText()));
        QVERIFY(player->playing());
    }

    void stalledStreamIsReopenedOnceThenAnError()
    {
        const QByteArray media = liveMedia();
        LiveStreamServer server(media, 60, {.silentAfterMs = 1500});
        QVERIFY(server.listen());
        auto player = headless();
        player->setStallTimeout(2000);
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        player->open(server.address());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.5, kWait);
        QVERIFY(failed.wait(60000));
        QCOMPARE(player->error().kind, PlayerError::Kind::Stalled);
        QCOMPARE(server.requests(), 2);
        QVERIFY(!player->playing());
        QVERIFY(!player->buffering());
    }

    void deadServerEndsInAnError()
    {
        const QByteArray media = liveMedia();
        LiveStreamServer server(media, 60, {});
        QVERIFY(server.listen());
        auto player = headless();
        player->setStallTimeout(3000);
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        player->open(server.address());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1, kWait);
        server.shutDown();
        QVERIFY(failed.wait(90000));
        QVERIFY(player->error().isError());
        QVERIFY(!player->playing());
        QCOMPARE(failed.size(), 1);
    }

    // Every reconnect is accepted and at once cut off: FFmpeg gives the stream up as ended. A live stream's
    // length is only what arrived, so its position sits right at that length; that must still count as
    // a lost stream (one reopen, then the error), not as the end of a film.
    void liveStreamCutForGoodIsAnError()
    {
        const QByteArray media = liveMedia();
        LiveStreamServer server(media, 60, {.dropAtMs = 3000, .outageMs = 600000});
        QVERIFY(server.listen());
        auto player = headless();
        // Only the end of the stream may end it here, not the stall watch.
        player->setStallTimeout(600000);
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        QSignalSpy ended(player.get(), &MpvPlayer::endReached);
        player->open(server.address());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1, kWait);
        QVERIFY(failed.wait(90000));
        QVERIFY(player->error().isError());
        QVERIFY(ended.isEmpty());
        QVERIFY(!player->playing());
    }

    // A film's connection is cut at 40 % and every reconnect is cut at once: the film stops well before its
    // length, which is a lost stream (one reopen, then the error) and not its end.
    void movieCutPartWayIsAnError()
    {
        const qint64 size =
            QFileInfo(QDir(qEnvironmentVariable("MIRELO_MEDIA_DIR")).filePath("movie.mp4")).size();
        QVERIFY(size > 0);
        QVERIFY(setStreamFault(m_provider, QStringLiteral("movie/1"), QStringLiteral("reset"), size * 4 / 10));
        auto player = headless();
        player->setStallTimeout(600000);
        QSignalSpy failed(player.get(), &MpvPlayer::errorOccurred);
        QSignalSpy ended(player.get(), &MpvPlayer::endReached);
        player->open(movieAddress(1));
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, kWait);
        const bool failedInTime = failed.wait(90000);
        QVERIFY(healStreams(m_provider));
        QVERIFY(failedInTime);
        QVERIFY(ended.isEmpty());
        QVERIFY(player->duration() > 0);
    }

    void disposedPlayerIgnoresCalls()
    {
        auto player = headless();
        player->open(movieAddress());
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), kWait);
        player->dispose();
        QVERIFY(!player->core());
        QVERIFY(!player->playing());
        player->open(movieAddress());
        player->seek(10);
        player->setAudioTrack(QStringLiteral("2"));
        player->playOrPause();
        QVERIFY(!player->playing());
    }
};

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpv_player.moc"
