#include "stream_fault_switch.h"
#include "window_test.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "channels/channels_screen_controller.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

using namespace std::chrono_literals;

namespace {

constexpr int kWait = 30000;
// ListView.Beginning
constexpr int kBeginning = 0;
// How long the stream stays away in the cases where it comes back.
constexpr int kOutageMs = 3000;

} // namespace

// Live channels in the program's window whose streams fail while they play: answers turned into 404, a
// connection that stops sending, a connection reset. A stream back within seconds plays on; one that stays
// away ends in the no-signal picture, and the screen stays usable.
class TestLiveFaults : public WindowTest {
    Q_OBJECT

    ChannelsScreenController *controller() const
    {
        QQuickItem *screen = ui().find(QStringLiteral("channelsScreen"));
        return screen ? screen->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    MpvPlayer *player() const
    {
        return ui().find(QStringLiteral("channelsScreen"))->property("player").value<MpvPlayer *>();
    }
    QString channelAt(int row) const { return controller()->channels()->idAt(row); }
    // What the control bar over the channel's picture shows: "playing", "buffering", "error", ...
    QString status() const
    {
        QQuickItem *view = ui().find(QStringLiteral("channelPlayer"));
        QObject *bar = view ? view->property("controlBar").value<QObject *>() : nullptr;
        return bar ? bar->property("status").toString() : QString();
    }
    QString liveAddress(const QString &id) const
    {
        return m_provider.base() + "/live/demo/demo/" + id + ".ts";
    }

    void clickChannel(int row)
    {
        QQuickItem *list = ui().find(QStringLiteral("channelList"));
        QVERIFY(
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, kBeginning)));
        QQuickItem *item = nullptr;
        QVERIFY(waitUntil(
            [&] { return (item = ui().find(QStringLiteral("channelRow%1").arg(row))) != nullptr; }));
        ui().click(item);
    }

    // Selects channel `row` with a click and waits until its picture moves.
    void preview(int row)
    {
        const QString id = channelAt(row);
        // A click while the rows are laid out again can miss.
        for (int attempt = 0; attempt < 3 && controller()->channelId() != id; ++attempt) {
            clickChannel(row);
            (void)waitUntil([&] { return controller()->channelId() == id; }, 3s);
        }
        QCOMPARE(controller()->channelId(), id);
        QTRY_VERIFY_WITH_TIMEOUT(player()->queue() == QStringList{liveAddress(id)} && player()->playing(),
                                 kWait);
        playsOn();
    }

    // The picture moves on by two seconds from now.
    void playsOn()
    {
        double first = -1;
        double last = -1;
        QObject watch; // ends the connection with this function, whatever happens
        connect(player(), &MpvPlayer::positionChanged, &watch, [&](double p) {
            if (first < 0)
                first = p;
            last = p;
        });
        QVERIFY2(waitUntil([&] { return first >= 0 && last - first >= 2; }), "the channel does not play");
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("playing"), kWait);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(
            m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                              QStringLiteral("--channels"), QStringLiteral("8"), QStringLiteral("--movies"),
                              QStringLiteral("0"), QStringLiteral("--series"), QStringLiteral("0")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().channels.size(), 8);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(controller() && controller()->channels()->rowCount() == 8, kWait);
    }

    void cleanup() { QVERIFY(healStreams(m_provider)); }

    void comesBack_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("mode");
        QTest::newRow("stops sending") << 0 << QStringLiteral("stall");
        QTest::newRow("connection reset") << 1 << QStringLiteral("reset");
        QTest::newRow("answers 404") << 2 << QStringLiteral("404");
    }

    // The stream breaks off while the channel plays and is back 3 s later: the channel plays on by itself,
    // never showing the no-signal picture.
    void comesBack()
    {
        QFETCH(int, row);
        QFETCH(QString, mode);
        preview(row);
        const QString stream = QStringLiteral("live/") + channelAt(row);
        QSignalSpy errors(player(), &MpvPlayer::errorOccurred);
        QSignalSpy reopened(player(), &MpvPlayer::fileLoaded);
        m_provider.stats(true);
        QStringList seen;
        QObject watch; // ends the connections with this function, whatever happens
        connect(player(), &MpvPlayer::bufferingChanged, &watch,
                [&](bool b) { seen.append(b ? QStringLiteral("buffering") : QStringLiteral("playing")); });

        QElapsedTimer outage;
        outage.start();
        QVERIFY(setStreamFault(m_provider, stream, mode));
        bool healed = false;
        QTimer::singleShot(kOutageMs, &watch,
                           [&] { healed = setStreamFault(m_provider, stream, QStringLiteral("none")); });
        QVERIFY(waitUntil([&] { return healed; }));
        // The first step of the picture after the stream is back.
        qint64 backAfter = -1;
        connect(player(), &MpvPlayer::positionChanged, &watch, [&] {
            if (backAfter < 0 && !player()->buffering())
                backAfter = outage.elapsed();
        });
        playsOn();
        QVERIFY2(errors.isEmpty(), qPrintable(player()->errorText()));
        QCOMPARE(player()->queue(), QStringList{liveAddress(channelAt(row))});
        const qint64 requests = m_provider.stats().value(stream).toInteger();
        qInfo().noquote() << QStringLiteral("figure: live %1 for %2 ms: playing again %3 ms after the break "
                                            "(%4 answers streamed since, %5 reopens by the player); the bar "
                                            "showed %6")
                                 .arg(mode)
                                 .arg(kOutageMs)
                                 .arg(backAfter)
                                 .arg(requests)
                                 .arg(reopened.size())
                                 .arg(seen.join(QStringLiteral(", ")));
    }

    void staysDown_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("mode");
        QTest::newRow("stops sending") << 3 << QStringLiteral("stall");
        QTest::newRow("connection reset") << 4 << QStringLiteral("reset");
        QTest::newRow("answers 404") << 5 << QStringLiteral("404");
    }

    // The stream breaks off in the full view and stays away: after the reconnects the no-signal picture
    // covers the picture. Escape returns to the list, and the next channel plays.
    void staysDown()
    {
        QFETCH(int, row);
        QFETCH(QString, mode);
        preview(row);
        clickChannel(row);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->fullView(), kWait);
        const QString stream = QStringLiteral("live/") + channelAt(row);

        QElapsedTimer down;
        down.start();
        QVERIFY(setStreamFault(m_provider, stream, mode));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("error"), 60000);
        const qint64 noSignalAfter = down.elapsed();
        QVERIFY(ui().find(QStringLiteral("nosignal")));
        // Nothing keeps trying behind the picture.
        QVERIFY(!player()->playing());
        QVERIFY(!player()->buffering());
        qInfo().noquote() << QStringLiteral(
                                 "figure: live %1 for good: no-signal picture %2 ms after the break")
                                 .arg(mode)
                                 .arg(noSignalAfter);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->fullView(), kWait);
        QVERIFY(controller()->screenActive());
        preview(row + 1);
        QVERIFY(!ui().find(QStringLiteral("nosignal")));
    }

    // A channel whose stream answers 404 from the start shows the no-signal picture at once; chosen again
    // once the stream is back, it plays.
    void notFoundFromTheStart()
    {
        preview(6);
        const QString id = channelAt(7);
        QVERIFY(setStreamFault(m_provider, QStringLiteral("live/") + id, QStringLiteral("404")));
        QElapsedTimer open;
        open.start();
        clickChannel(7);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->channelId(), id, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("error"), kWait);
        qInfo().noquote() << QStringLiteral(
                                 "figure: live 404 at the start: no-signal picture %1 ms after the "
                                 "click")
                                 .arg(open.elapsed());
        QVERIFY(ui().find(QStringLiteral("nosignal")));

        QVERIFY(setStreamFault(m_provider, QStringLiteral("live/") + id, QStringLiteral("none")));
        preview(6);
        preview(7);
    }
};

QTEST_MAIN(TestLiveFaults)
#include "tst_live_faults.moc"
