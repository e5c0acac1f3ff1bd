#include "picture_checks.h"
#include "window_test.h"

#include "platform/raise_window.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/util/device_identity.h"
#include "shared/config/app_values.h"

#include "wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;

// What the Wayland platform plugin complains about, gathered while the test runs.
QMutex waylandMutex;
QStringList waylandWarnings;
QtMessageHandler previousHandler = nullptr;

void gatherWaylandWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type >= QtWarningMsg && context.category &&
        QByteArray(context.category).startsWith("qt.qpa.wayland")) {
        QMutexLocker lock(&waylandMutex);
        waylandWarnings.append(message);
    }
    previousHandler(type, context, message);
}

QStringList takeWaylandWarnings()
{
    QMutexLocker lock(&waylandMutex);
    return std::exchange(waylandWarnings, {});
}

using picture_checks::colourfulPoints;

} // namespace

// The program as a native Wayland client, started as main() starts it against a portal that hands this device
// a provider account: its window shows the first screens and plays a demo movie through libmpv.
class TestWaylandWindow : public WindowTest {
    Q_OBJECT

    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("MIRELO_WAYLAND_SHOTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            m_window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        previousHandler = qInstallMessageHandler(gatherWaylandWarnings);
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        const QString db = m_folders.path("portal.db");
        QVERIFY(m_portal.start(db));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--movies"), QStringLiteral("4")}));
        const CommandResult added = runPortalCommand(
            {"add-playlist", "--db", db, "--device-id", DeviceIdentity::deriveDeviceId(), "--name",
             "Provider", "--url", m_provider.base(), "--type", "xc", "--username", "demo", "--password", "-"},
            "demo\n");
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
    }

    // The first screen, then the home page with the account's catalogue; the window is placed and shown
    // without a word from the platform, though Wayland lets no client place its windows.
    void firstScreens()
    {
        const QString failure = loadProgram("1.0.0");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow(appValues().appVersion, false));
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCOMPARE(m_window->size(), QSize(1280, 720));
        QCOMPARE(topName(), QStringLiteral("splashScreen"));
        shoot(QStringLiteral("splash"));
        QVERIFY(waitUntil([this] { return find("homeScreen") && !contentBloc().state().movies.isEmpty(); }));
        QVERIFY(waitUntil([this] { return !find("splashScreen"); }));
        shoot(QStringLiteral("home"));
        QCOMPARE(takeWaylandWarnings(), QStringList());
    }

    // A movie plays through libmpv into the window's picture.
    void moviePlays()
    {
        navigator()->openPlayer(QStringLiteral("movie"), contentBloc().state().movies.first()->id());
        QCOMPARE(topName(), QStringLiteral("playerScreen"));
        QPointer<MpvPlayer> player = topPage()->property("player").value<MpvPlayer *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 0.5, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(colourfulPoints(m_window->grabWindow()) > 100, kWait);
        shoot(QStringLiteral("movie"));
        // Still moving: the picture is not one frozen frame.
        const double seen = player->position();
        QVERIFY(waitUntil([&] { return player->position() > seen + 1.0; }));
        navigator()->goBack();
        QVERIFY(waitUntil([&] { return atHome() && !player; }));
    }

    // A second start asks the first window to come forward; a compositor without xdg-activation ignores it,
    // and nothing complains.
    void raisingIsQuiet()
    {
        m_window->showMinimized();
        raiseWindow(*m_window);
        QVERIFY(m_window->isVisible());
        QVERIFY(!(m_window->windowStates() & Qt::WindowMinimized));
        QCOMPARE(takeWaylandWarnings(), QStringList());
    }

    void cleanupTestCase()
    {
        qunsetenv("MIRELO_CONFIG");
        qInstallMessageHandler(previousHandler);
    }
};

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestWaylandWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_window.moc"
