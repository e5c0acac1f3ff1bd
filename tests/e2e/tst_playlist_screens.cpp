#include "app/my_app.h"
#include "app/service_registry.h"
#include "app/startup.h"
#include "blocs/localization/localization_bloc.h"
#include "blocs/playlist/playlist_bloc.h"

#include "demo_provider_process.h"
#include "portal_process.h"
#include "program_window.h"
#include "quick_driver.h"
#include "test_folders.h"
#include "wait.h"

#include <QCoroTask>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
// The window holds the player page among its routes.
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

// Rows of the portal's database, for checking what the screens sent.
QStringList portalRows(const QString &database, const QString &query)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database, query});
    sqlite.waitForFinished(10000);
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString text(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

} // namespace

// A new user's first run against a real portal and provider: no playlist yet, then adding, switching and
// deleting playlists through the screens.
class TestPlaylistScreens : public QObject {
    Q_OBJECT

private slots:
    void firstRunThroughThePlaylistScreens()
    {
        TestFolders folders;
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        const QString database = folders.path("portal.db");
        PortalProcess portal;
        QVERIFY(portal.start(database));
        DemoProviderProcess provider;
        QVERIFY(provider.start());

        ProgramWindow program;
        const QString failure = program.start(folders, portal, "9.9.9");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QQuickWindow *window = program.window;
        window->resize(1280, 720);
        window->show();
        QuickDriver ui(window);

        // A first start has no identity stored: the splash screen shows the one the portal gives, which the
        // user needs on the portal's page to add playlists.
        QQuickItem *macText = ui.find("macAddressText");
        QVERIFY(macText);
        // Read as they change: the splash screen leaves soon after the answer.
        QSignalSpy macShown(macText, SIGNAL(textChanged(QString)));
        QSignalSpy keyShown(ui.find("deviceKeyText"), SIGNAL(textChanged(QString)));
        QCOMPARE(text(macText), QStringLiteral("Mac Address: "));

        // Without playlists the home screen replaces the splash screen and opens on the Playlists section
        // with only the add tile.
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("playlistGrid"), 30000);
        QVERIFY(ui.find("topBar"));
        const QStringList identity = portalRows(database, "select mac_address, device_key from devices");
        QCOMPARE(identity.size(), 1);
        QVERIFY(!macShown.isEmpty() && !keyShown.isEmpty());
        QVERIFY(!identity.first().section('|', 0, 0).isEmpty());
        QCOMPARE(macShown.last().at(0).toString(), "Mac Address: " + identity.first().section('|', 0, 0));
        QCOMPARE(keyShown.last().at(0).toString(), "Device Key: " + identity.first().section('|', 1, 1));
        QCOMPARE(ui.find("stack")->property("depth").toInt(), 1);
        QQuickItem *home = ui.find("stack")->property("currentItem").value<QQuickItem *>();
        QCOMPARE(home->objectName(), QStringLiteral("homeScreen"));
        // The stack takes no clicks while the home page slides in.
        QTRY_VERIFY(!ui.find("stack")->property("busy").toBool());
        QTRY_COMPARE(ui.findAll("addPlaylistTile").size(), 1);
        QCOMPARE(ui.findAll("playlistTile:Demo M3U").size(), 0);

        // Choosing a language redraws the section titles at once.
        QCOMPARE(ui.find("section0")->property("title").toString(), QStringLiteral("Live TV"));
        auto *languages = window->property("localizationBloc").value<LocalizationBloc *>();
        languages->selectLanguage("de");
        QTRY_COMPARE(ui.find("section0")->property("title").toString(), QStringLiteral("Live-TV"));
        languages->selectLanguage("en");
        QTRY_COMPARE(ui.find("section0")->property("title").toString(), QStringLiteral("Live TV"));
        QCOMPARE(ui.find("stack")->property("currentItem").value<QQuickItem *>(), home);

        // Add a playlist address.
        ui.click(ui.find("addPlaylistTile"));
        QTRY_VERIFY(ui.find("nameInput"));
        ui.type(ui.find("field", ui.find("nameInput")), "Demo M3U");
        ui.type(ui.find("field", ui.find("addressInput")),
                provider.base() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
        ui.click(ui.find("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(text(ui.find("toastText")), QStringLiteral("Success to add playlist"), 30000);
        QCOMPARE(portalRows(database, "select name, playlist_type from playlists"), QStringList{"Demo M3U|general"});
        // The device's first playlist is selected at once.
        QTRY_VERIFY(ui.find("playlistTile:Demo M3U"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("selectedMark"), 20000);

        // A provider account without password sends nothing and marks the field.
        ui.click(ui.find("addPlaylistTile"));
        QTRY_VERIFY(ui.find("providerTab"));
        ui.click(ui.find("providerTab"));
        QTRY_VERIFY(ui.find("passwordInput"));
        ui.type(ui.find("field", ui.find("nameInput")), "Demo account");
        ui.type(ui.find("field", ui.find("addressInput")), provider.base());
        ui.type(ui.find("field", ui.find("usernameInput")), "demo");
        ui.click(ui.find("saveButton"));
        QTRY_VERIFY(!ui.find("passwordInput")->property("valid").toBool());
        QVERIFY(ui.find("usernameInput")->property("valid").toBool());
        QCOMPARE(portalRows(database, "select count(*) from playlists"), QStringList{"1"});
        ui.type(ui.find("field", ui.find("passwordInput")), "demo");
        ui.click(ui.find("saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("saveButton"), 30000);
        QCOMPARE(text(ui.find("toastText")), QStringLiteral("Success to add playlist"));
        QCOMPARE(portalRows(database, "select name, username, playlist_type from playlists order by id"),
                 (QStringList{"Demo M3U||general", "Demo account|demo|xc"}));

        // Switch to the provider account.
        QTRY_VERIFY(ui.find("playlistTile:Demo account"));
        ui.click(ui.find("playlistTile:Demo account"));
        QTRY_VERIFY(ui.find("connectButton"));
        ui.click(ui.find("connectButton"));
        const QString accountId = portalRows(database, "select id from playlists where name = 'Demo account'").value(0);
        QTRY_COMPARE_WITH_TIMEOUT(
            window->property("playListBloc").value<PlayListBloc *>()->selectedPlaylistId(), accountId, 30000);

        // Delete the playlist address.
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("playlistTile:Demo M3U"), 20000); // the screen is no longer busy
        ui.click(ui.find("playlistTile:Demo M3U"));
        QTRY_VERIFY(ui.find("deleteButton"));
        ui.click(ui.find("deleteButton"));
        // Nothing is deleted before the question is answered; Cancel keeps the playlist.
        QTRY_VERIFY(ui.find("confirmCancel"));
        ui.click(ui.find("confirmCancel"));
        QTRY_VERIFY(!ui.find("confirmCancel"));
        QCOMPARE(portalRows(database, "select name from playlists order by name"),
                 (QStringList{"Demo M3U", "Demo account"}));
        ui.click(ui.find("playlistTile:Demo M3U"));
        QTRY_VERIFY(ui.find("deleteButton"));
        ui.click(ui.find("deleteButton"));
        QTRY_VERIFY(ui.find("confirmAccept"));
        QVERIFY(ui.find("confirmMessage")->property("text").toString().contains("Demo M3U"));
        ui.click(ui.find("confirmAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(portalRows(database, "select name from playlists"), QStringList{"Demo account"},
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("playlistTile:Demo account"), 20000);
        QVERIFY(!ui.find("playlistTile:Demo M3U"));
        // The busy screen ends with the message.
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("toast") && ui.find("toast")->isVisible(), 20000);
        QCOMPARE(text(ui.find("toastText")), QStringLiteral("Playlist deleted"));
        qunsetenv("MIRELO_CONFIG");
    }
};

QTEST_MAIN(TestPlaylistScreens)
#include "tst_playlist_screens.moc"
