#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registry.h"
#include "app/startup.h"
#include "app/window_setup.h"
#include "blocs/content/content_bloc.h"
#include "blocs/localization/localization_bloc.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/storage/storage_repository.h"
#include "shared/config/app_values.h"

#include "wait.h"
#include "window_test.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

// The real program on a device without playlists: the home page opens on the Playlists section. Pages go on
// and off the one stack through the navigator; the home page object lives through all of it.
class TestNavigation : public WindowTest {
    Q_OBJECT

    QPointer<QQuickItem> m_home;

    // The section's body, e.g. the playlist screen.
    QObject *sectionBody() const
    {
        return ui().find(QStringLiteral("body"))->property("item").value<QObject *>();
    }
    // The one home page, alone on the stack, with its keys.
    bool homeAlone() const
    {
        return navigator()->depth() == 1 && topPage() == m_home && m_home->hasActiveFocus();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_portal.start(m_folders.path("portal.db")));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--movies"), QStringLiteral("4")}));
        const QString failure = loadProgram("1.0.0");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow(appValues().appVersion));
        QCOMPARE(topName(), QStringLiteral("splashScreen"));

        // With no playlist the home page replaces the splash screen and opens the Playlists section.
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("homeScreen"), 30000);
        m_home = topPage();
        QVERIFY(waitUntil([&] { return homeAlone() && !ui().find(QStringLiteral("splashScreen")); }));
        QCOMPARE(m_home->property("selectedIndex").toInt(), 3);
        QVERIFY(ui().find(QStringLiteral("playlistGrid")));
    }

    // The titles follow the word table through their bindings: the same page, the same open section.
    void languageChangeKeepsTheHomePage()
    {
        QObject *section = sectionBody();
        QVERIFY(section);
        auto *languages = m_window->property("localizationBloc").value<LocalizationBloc *>();
        QCOMPARE(ui().find(QStringLiteral("section0"))->property("title").toString(),
                 QStringLiteral("Live TV"));
        languages->selectLanguage(QStringLiteral("de"));
        QTRY_COMPARE(ui().find(QStringLiteral("section0"))->property("title").toString(),
                     QStringLiteral("Live-TV"));
        QCOMPARE(topPage(), m_home.data());
        QCOMPARE(sectionBody(), section);
        QCOMPARE(m_home->property("selectedIndex").toInt(), 3);
        languages->selectLanguage(QStringLiteral("en"));
        QTRY_COMPARE(ui().find(QStringLiteral("section0"))->property("title").toString(),
                     QStringLiteral("Live TV"));
        QCOMPARE(sectionBody(), section);
    }

    // Escape on the home page clears the search and stays: there is no page below it to go back to.
    void escapeOnTheHomePageStays()
    {
        QObject *section = sectionBody();
        contentBloc().search(QStringLiteral("night"));
        QTRY_COMPARE(contentBloc().searchText(), QStringLiteral("night"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(contentBloc().searchText(), QString());
        QVERIFY(homeAlone());
        QCOMPARE(sectionBody(), section);
        QCOMPARE(m_home->property("selectedIndex").toInt(), 3);
        QVERIFY(!navigator()->goBack());
        QVERIFY(homeAlone());
    }

    // Each route opens its page and goes back with Escape, the arrow or a call; bad kinds open nothing.
    void routesOpenAndGoBack()
    {
        navigator()->openContentDetail(QStringLiteral("series"), QStringLiteral("17"));
        QCOMPARE(navigator()->depth(), 2);
        QCOMPARE(topName(), QStringLiteral("contentDetailScreen"));
        QTRY_VERIFY(topPage()->hasActiveFocus());
        key(Qt::Key_Escape);
        QTRY_VERIFY(homeAlone());

        navigator()->openUserAccount();
        QCOMPARE(topName(), QStringLiteral("userAccountScreen"));
        // The stack takes no clicks while a page slides in.
        QTRY_VERIFY(!ui().find(QStringLiteral("stack"))->property("busy").toBool());
        ui().click(ui().find(QStringLiteral("backButton"), topPage()));
        QTRY_VERIFY(homeAlone());

        navigator()->openCatchUpPlayer(QStringLiteral("3"), QStringLiteral("1700000000"));
        QCOMPARE(navigator()->depth(), 2);
        QCOMPARE(topName(), QStringLiteral("catchUpPlayerScreen"));
        QVERIFY(navigator()->goBack());
        QTRY_VERIFY(homeAlone());

        navigator()->openPlayer(QStringLiteral("channel"), QStringLiteral("1"));
        navigator()->openContentDetail(QStringLiteral("episod"), QStringLiteral("1"));
        QCOMPARE(navigator()->depth(), 1);
    }

    // The player is a page over the home page; Escape saves nothing this early and pops back to the same
    // home page with the same section open, and the player goes with its page.
    void playerPushesAndPops()
    {
        QVERIFY(bounded::waitFor(
            ServiceRegistry::instance().get<StorageRepository>().initDataStroage(QStringLiteral("p1"))));
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QVERIFY(!contentBloc().state().movies.isEmpty());
        QObject *section = sectionBody();

        navigator()->openPlayer(QStringLiteral("movie"), contentBloc().state().movies.first()->id());
        QCOMPARE(navigator()->depth(), 2);
        QCOMPARE(topName(), QStringLiteral("playerScreen"));
        QPointer<MpvPlayer> player = topPage()->property("player").value<MpvPlayer *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.3, 30000);
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return homeAlone() && !player; }));
        QCOMPARE(sectionBody(), section);
        QCOMPARE(m_home->property("selectedIndex").toInt(), 3);
    }

    void cleanupTestCase() { qunsetenv("MIRELO_CONFIG"); }
};

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestNavigation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_navigation.moc"
