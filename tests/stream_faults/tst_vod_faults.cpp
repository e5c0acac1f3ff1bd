#include "stream_fault_switch.h"
#include "window_test.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "contents/player_screen_controller.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/content/content_repository.h"
#include "repositories/player/player_session.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;
// The simulator's movie and episodes are one 60-second file.
constexpr double kLength = 60;

} // namespace

// Movies and episodes in the program's window whose streams fail: a 404 at the start, a connection that
// stops sending or is reset part way. The no-signal picture shows; the position reached is kept, so that
// the user can leave, come back and resume there; nothing stored before is lost.
class TestVodFaults : public WindowTest {
    Q_OBJECT

    QList<EpisodPtr> m_episods;
    QString m_seriesId;

    StorageRepository &storage() { return ServiceRegistry::instance().get<StorageRepository>(); }
    // Back on the home page alone, the player page gone with its player.
    bool atHome() const { return WindowTest::atHome() && !find(QStringLiteral("playerScreen")); }
    QQuickItem *screen() const
    {
        QQuickItem *page = topPage();
        return page && page->objectName() == QLatin1String("playerScreen") ? page : nullptr;
    }
    MpvPlayer *player() const
    {
        return screen() ? screen()->property("player").value<MpvPlayer *>() : nullptr;
    }
    QString status() const
    {
        QQuickItem *bar = screen() ? ui().find(QStringLiteral("playerControlBar"), screen()) : nullptr;
        return bar ? bar->property("status").toString() : QString();
    }
    QString stored(const QString &kind)
    {
        return storage().getStringData(kind == QLatin1String("episod") ? store_keys::continueWatchEpisods
                                                                       : store_keys::continueWatchMovies);
    }
    // The item of `kind` number `n`: its id, its stream on the simulator and its continue-watching key.
    struct Item {
        QString id, stream, key;
    };
    Item item(const QString &kind, int n) const
    {
        if (kind == QLatin1String("episod")) {
            const QString id = m_episods.at(n)->id;
            return {id, QStringLiteral("series/") + id, m_seriesId + QLatin1Char(':') + id};
        }
        const QString id = contentBloc().state().movies.at(n)->id();
        return {id, QStringLiteral("movie/") + id, id};
    }

    void open(const QString &kind, const QString &id)
    {
        QVERIFY(atHome());
        navigator()->openPlayer(kind, id);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), kWait);
    }
    void leave()
    {
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        // No channels: no live preview plays beside the player.
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QStringLiteral("0"),
                                  QStringLiteral("--movies"), QStringLiteral("4"), QStringLiteral("--series"),
                                  QStringLiteral("1"), QStringLiteral("--seasons"), QStringLiteral("1"),
                                  QStringLiteral("--episodes"), QStringLiteral("3")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().movies.size(), 4);
        ContentRepository &content = ServiceRegistry::instance().get<ContentRepository>();
        const ContentList series =
            bounded::waitFor(content.getContents(m_provider.account(), ContentsType::series));
        QCOMPARE(series.size(), 1);
        m_seriesId = series[0]->id();
        const Result<SeriesDetails> details =
            bounded::waitFor(content.getSeriesDetails(m_provider.account(), *series[0]));
        bounded::waitFor(episodsBloc().loadEpisods(series[0], details));
        m_episods = episodsBloc().state().episods;
        QCOMPARE(m_episods.size(), 3);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
    }

    void cleanup()
    {
        if (!atHome()) {
            navigator()->goBack();
            QVERIFY(waitUntil([&] { return atHome(); }));
        }
        QVERIFY(healStreams(m_provider));
    }

    // A movie whose stream answers 404: the no-signal picture at once, no resume question, and leaving
    // keeps the position saved before. Once the stream is back the movie offers that position.
    void notFound()
    {
        const Item movie = item(QStringLiteral("movie"), 0);
        bounded::waitFor(contentBloc().addToContinueMovies(movie.id, 0.40));
        const QString before = stored(QStringLiteral("movie"));
        QVERIFY(before.startsWith(movie.key + QStringLiteral("-0.40")));
        QVERIFY(setStreamFault(m_provider, movie.stream, QStringLiteral("404")));

        QElapsedTimer opened;
        opened.start();
        open(QStringLiteral("movie"), movie.id);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("error"), kWait);
        qInfo().noquote() << QStringLiteral("figure: movie 404: no-signal picture %1 ms after opening")
                                 .arg(opened.elapsed());
        QVERIFY(ui().find(QStringLiteral("nosignal")));
        QVERIFY(!ui().find(QStringLiteral("resumeTime")));
        leave();
        QCOMPARE(stored(QStringLiteral("movie")), before);
        qInfo().noquote() << QStringLiteral("figure: movie 404: stored list still reads %1").arg(before);

        QVERIFY(setStreamFault(m_provider, movie.stream, QStringLiteral("none")));
        open(QStringLiteral("movie"), movie.id);
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("resumeTime")), kWait);
        QCOMPARE(ui().find(QStringLiteral("resumeTime"))->property("text").toString(),
                 QStringLiteral("00:24"));
        ui().click(ui().find(QStringLiteral("resumeCancel")));
        leave();
    }

    void breaksPartWay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("mode");
        QTest::newRow("movie, stops sending") << QStringLiteral("movie") << 1 << QStringLiteral("stall");
        QTest::newRow("episode, connection reset")
            << QStringLiteral("episod") << 1 << QStringLiteral("reset");
    }

    // The stream breaks off some seconds into the item and stays away: after the player's reconnect the
    // no-signal picture shows over the position reached. Leaving saves that position; once the stream is
    // back, opening the item again offers to resume there.
    void breaksPartWay()
    {
        QFETCH(QString, kind);
        QFETCH(int, n);
        QFETCH(QString, mode);
        const Item it = item(kind, n);
        const qint64 size =
            QFileInfo(QDir(qEnvironmentVariable("MIRELO_MEDIA_DIR")).filePath("movie.mp4")).size();
        QVERIFY(size > 0);
        QVERIFY(setStreamFault(m_provider, it.stream, mode, qint64(double(size) * 12 / kLength)));

        open(kind, it.id);
        QElapsedTimer stopped;
        double last = 0;
        QObject watch; // ends the connection with this function, whatever happens
        connect(player(), &MpvPlayer::positionChanged, &watch, [&](double p) {
            if (p != last)
                stopped.start();
            last = p;
        });
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("error"), 90000);
        const double reached = player()->position();
        qInfo().noquote() << QStringLiteral(
                                 "figure: %1 %2 part way: no-signal picture %3 ms after the picture "
                                 "stopped at %4 s")
                                 .arg(kind, mode)
                                 .arg(stopped.elapsed())
                                 .arg(reached, 0, 'f', 1);
        QVERIFY(ui().find(QStringLiteral("nosignal")));
        QVERIFY2(reached > 4, qPrintable(QString::number(reached)));
        // The position and length stay in sight.
        QCOMPARE(player()->duration(), kLength);
        const std::optional<double> fraction = PlayerSession::continueFraction(reached, kLength);
        QVERIFY(fraction);
        leave();
        const QString element = it.key + QLatin1Char('-') + QString::number(*fraction, 'f', 2);
        QTRY_VERIFY_WITH_TIMEOUT(stored(kind).startsWith(element), kWait);
        qInfo().noquote()
            << QStringLiteral("figure: %1 %2 part way: leaving saved %3").arg(kind, mode, element);

        QVERIFY(setStreamFault(m_provider, it.stream, QStringLiteral("none")));
        open(kind, it.id);
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("resumeTime")), kWait);
        // Where it broke, give or take the rounding of the saved fraction.
        const QStringList minutesSeconds =
            ui().find(QStringLiteral("resumeTime"))->property("text").toString().split(QLatin1Char(':'));
        QCOMPARE(minutesSeconds.size(), 2);
        const int second = minutesSeconds[0].toInt() * 60 + minutesSeconds[1].toInt();
        QVERIFY2(qAbs(second - int(reached)) <= 1, qPrintable(QString::number(second)));
        ui().click(ui().find(QStringLiteral("resumeOk")));
        QTRY_VERIFY_WITH_TIMEOUT(player()->position() >= double(second) + 1, kWait);
        QCOMPARE(status(), QStringLiteral("playing"));
        leave();
    }
};

QTEST_MAIN(TestVodFaults)
#include "tst_vod_faults.moc"
