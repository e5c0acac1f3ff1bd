#include "app/app_context.h"
#include "screensaver_standin.h"
#include "wait.h"
#include "window_test.h"

#include "app/media_session_entry.h"
#include "app/media_sessions.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "app/window_setup.h"
#include "contents/player_screen_controller.h"
#include "platform/mpris_service.h"
#include "platform/screensaver_inhibitor.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/storage/storage_repository.h"
#include "shared/config/app_values.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;

// A live preview as the browsing screens show one: a small player without picture or sound.
const char kPreview[] = R"(
import QtQuick
import Mirelo
import Mirelo.Player
Item {
    property alias player: player
    MpvPlayer { id: player; videoOutput: false; audioOutput: false }
    MediaSessionEntry { player: player; fullWindow: false; title: "Preview" }
}
)";

} // namespace

// The program's window on a private session bus, playing the simulator's movies: playerctl drives the
// player the user watches through MPRIS, and a stand-in screensaver records what is asked of it.
class TestMediaSession : public WindowTest {
    Q_OBJECT

    ScreensaverStandin m_screensaver;
    std::unique_ptr<MprisService> m_mpris;
    std::unique_ptr<ScreensaverInhibitor> m_inhibitor;
    int m_raised = 0;
    QString m_movieUrl;
    QQmlEngine m_engine;

    QObject *screen() const
    {
        for (QObject *o : m_window->findChildren<QObject *>(QStringLiteral("playerScreen")))
            return o;
        return nullptr;
    }
    MpvPlayer *player() const
    {
        return screen() ? screen()->property("player").value<MpvPlayer *>() : nullptr;
    }
    PlayerScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<PlayerScreenController *>() : nullptr;
    }

    // Runs playerctl against our name and gives what it printed. The event loop keeps running meanwhile:
    // this very process answers its calls.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("playerctl"),
                      QStringList{QStringLiteral("--player=mirelo")} + arguments);
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(15))) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("(playerctl hung)");
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed() +
               QString::fromUtf8(process.readAllStandardError()).trimmed();
    }

    // Calls our MPRIS object through dbus-send, a client of its own; gives its exit code.
    int dbusSend(const QStringList &arguments)
    {
        QProcess call;
        call.start(QStringLiteral("dbus-send"),
                   QStringList{QStringLiteral("--session"),
                               QStringLiteral("--dest=org.mpris.MediaPlayer2.mirelo"),
                               QStringLiteral("--print-reply"), QStringLiteral("/org/mpris/MediaPlayer2")} +
                       arguments);
        if (!waitUntil([&] { return call.state() == QProcess::NotRunning; }, std::chrono::seconds(15))) {
            call.kill();
            call.waitForFinished();
            return -1;
        }
        return call.exitCode();
    }

    void openMovie(int index)
    {
        navigator()->openPlayer(QStringLiteral("movie"), contentBloc().state().movies.at(index)->id());
        QVERIFY(waitUntil([&] { return player() && player()->position() > 0.3; }));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QGuiApplication::setDesktopFileName(QStringLiteral("org.mirelo.Mirelo"));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QVERIFY(m_screensaver.start());
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(
            m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                              QStringLiteral("--movies"), QStringLiteral("6"),
                              // No channel: the live preview stays empty, so only the test's players play.
                              QStringLiteral("--channels"), QStringLiteral("0")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow(QStringLiteral("test"), false));
        m_mpris = std::make_unique<MprisService>([this] { ++m_raised; });
        QVERIFY(m_mpris->registered());
        m_inhibitor = std::make_unique<ScreensaverInhibitor>();
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QVERIFY(contentBloc().state().movies.size() >= 3);
        navigator()->openHome();
        // The test's own players are made by an engine that serves the window's services.
        AppContext::of(*qmlEngine(m_window))->attachTo(m_engine);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // Nothing shown plays: the name is there, stopped, with no track.
    void stoppedWithoutPlayer()
    {
        QVERIFY(playerctl({QStringLiteral("--list-all")})
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("mirelo")));
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
        QCOMPARE(m_screensaver.held(), 0);
    }

    // The movie on the player page: status, title, artwork and length; play-pause pauses it and lets the
    // screensaver go; play resumes and holds it again; position and volume reach the player.
    void controlsTheFullWindowPlayer()
    {
        openMovie(0);
        const ContentRef movie = contentBloc().state().movies.at(0);
        m_movieUrl = controller()->playUrl();
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"), kWait);
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                 controller()->title());
        // The artwork is the cover's own http address, as the provider gave it.
        QVERIFY(movie->icon().startsWith(QLatin1String("http://")));
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")}), movie->icon());
        QTRY_VERIFY_WITH_TIMEOUT(
            playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).toLongLong() > 50'000'000,
            kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 1, kWait);
        QCOMPARE(m_screensaver.calls(), QStringList{QStringLiteral("Inhibit 1")});

        playerctl({QStringLiteral("play-pause")});
        QTRY_VERIFY_WITH_TIMEOUT(!player()->playing(), kWait);
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 0, kWait);
        QCOMPARE(m_screensaver.calls().last(), QStringLiteral("UnInhibit 1"));

        playerctl({QStringLiteral("play")});
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 1, kWait);

        playerctl({QStringLiteral("position"), QStringLiteral("30")});
        QTRY_VERIFY_WITH_TIMEOUT(player()->position() >= 29.5 && player()->position() < 35, kWait);
        playerctl({QStringLiteral("volume"), QStringLiteral("0.5")});
        QTRY_COMPARE_WITH_TIMEOUT(player()->volume(), 50.0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("volume")}).toDouble(), 0.5, kWait);

        // Next steps within the category, as the control bar's button does.
        playerctl({QStringLiteral("next")});
        QTRY_VERIFY_WITH_TIMEOUT(controller()->itemId() != movie->id(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                                  controller()->title(), kWait);
        QCOMPARE(m_raised, 0);
    }

    // Any client on the bus may send NaN or an infinity, or a seek at the ends of its range: none of it moves
    // the volume, the speed or the position anywhere a user could not.
    void hostileValuesChangeNothing()
    {
        QVERIFY(player());
        QSignalSpy volumes(player(), &MpvPlayer::volumeChanged);
        const QString player = QStringLiteral("string:org.mpris.MediaPlayer2.Player");
        for (const char *value : {"nan", "-nan", "inf", "-inf"}) {
            const QString variant = QStringLiteral("variant:double:") + QLatin1String(value);
            QCOMPARE(dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Set"), player,
                               QStringLiteral("string:Volume"), variant}),
                     0);
            QCOMPARE(dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Set"), player,
                               QStringLiteral("string:Rate"), variant}),
                     0);
        }
        // Taken in order: once this one arrives, the ones before it have been handled.
        QCOMPARE(dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Set"), player,
                           QStringLiteral("string:Volume"), QStringLiteral("variant:double:0.25")}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(this->player()->volume(), 25.0, kWait);
        for (const QList<QVariant> &change : std::as_const(volumes))
            QCOMPARE(change.first().toDouble(), 25.0);

        // Past the length is refused; the lowest offset goes to the start, not below it.
        playerctl({QStringLiteral("position"), QStringLiteral("20")});
        QTRY_VERIFY_WITH_TIMEOUT(this->player()->position() >= 19.5, kWait);
        QCOMPARE(dbusSend({QStringLiteral("org.mpris.MediaPlayer2.Player.SetPosition"),
                           QStringLiteral("objpath:") +
                               playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")})
                                   .remove(QLatin1Char('\'')),
                           QStringLiteral("int64:9223372036854775807")}),
                 0);
        QCOMPARE(dbusSend({QStringLiteral("org.mpris.MediaPlayer2.Player.Seek"),
                           QStringLiteral("int64:-9223372036854775808")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(this->player()->position() < 10, kWait);
        QVERIFY(this->player()->position() >= 0);
    }

    // Leaving the player page stops following it and releases the screensaver.
    void leavingThePlayerStops()
    {
        navigator()->goBack();
        QTRY_VERIFY_WITH_TIMEOUT(!screen(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 0, kWait);
    }

    // A playing preview is followed but never holds the screensaver; a full-window player opened over it
    // takes over, and the preview is followed again once it closes.
    void previewFollowedUntilAFullWindowPlayerOpens()
    {
        QQmlComponent component(qmlEngine(m_window));
        component.setData(kPreview, QUrl());
        std::unique_ptr<QObject> preview(component.create());
        QVERIFY2(preview, qPrintable(component.errorString()));
        auto *previewPlayer = preview->property("player").value<MpvPlayer *>();
        QVERIFY(!m_movieUrl.isEmpty());
        previewPlayer->open(m_movieUrl);
        QTRY_VERIFY_WITH_TIMEOUT(previewPlayer->playing() && previewPlayer->position() > 0.3, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                                  QStringLiteral("Preview"), kWait);
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
        const int callsBefore = m_screensaver.calls().size();

        openMovie(1);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                                  controller()->title(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 1, kWait);
        QCOMPARE(m_screensaver.calls().size(), callsBefore + 1);

        navigator()->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                                  QStringLiteral("Preview"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 0, kWait);
    }

    // Raise reaches the window's owner.
    void raise()
    {
        QProcess call;
        call.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--dest=org.mpris.MediaPlayer2.mirelo"),
                    QStringLiteral("--print-reply"), QStringLiteral("/org/mpris/MediaPlayer2"),
                    QStringLiteral("org.mpris.MediaPlayer2.Raise")});
        QVERIFY(waitUntil([&] { return call.state() == QProcess::NotRunning; }));
        QCOMPARE(call.exitCode(), 0);
        QCOMPARE(m_raised, 1);
    }

    // The end of the program lets go of a held screensaver.
    void endReleasesTheScreensaver()
    {
        openMovie(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_screensaver.held(), 1, kWait);
        m_inhibitor.reset();
        QCOMPARE(m_screensaver.held(), 0);
        navigator()->goBack();
    }

    void cleanupTestCase()
    {
        m_mpris.reset();
        m_app.reset();
    }
};

QTEST_MAIN(TestMediaSession)
#include "tst_media_session.moc"
