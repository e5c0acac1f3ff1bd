/*
 * Runs the whole start-up against a portal process and a demo provider process, both started once
 * in initTestCase and shared by every test. Each test first puts playlists on the portal for one
 * device id through the portal's command line. It then builds an AppFixture over a data folder
 * named for that test and drives the session as the splash screen and the playlists section do.
 * Results are read from the playlist state holder's published states, the core store values and
 * the fixture's catalogue-load counters. A second install over the same folder plays the next
 * start of that installation.
 */
#include "app_fixture.h"
#include "demo_provider_process.h"
#include "models/mark_codec.h"
#include "portal_process.h"
#include "repositories/storage/store_frame.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// From the start-up request to the home screen, against a real mirelo-portal and mirelo-demo-provider.
class TestPlaylistFlow : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    // Shared by all tests, so each test keeps its playlists apart by using a device id and a data
    // folder of its own.
    PortalProcess m_portal;
    DemoProviderProcess m_provider;

    // The portal process and the add-playlist command are both given this file, so rows the
    // command adds are the ones the portal serves.
    QString portalDb() const { return m_folders.path("portal.db"); }

    // The device id is written only when the store opened and holds none, so a second install over
    // the same folder keeps the id stored the first time. For example, install("flow", ...) stores
    // WINDOWS-FLOW, the id the flow test added its playlists for.
    std::unique_ptr<AppFixture> install(const QString &name, const QStringList &bases)
    {
        auto app = std::make_unique<AppFixture>(m_folders.path(name + "/data"), bases);
        if (app->ready && app->core(store_keys::windowsDeviceId).isEmpty())
            app->storage().saveCoreData(store_keys::windowsDeviceId, "WINDOWS-" + name.toUpper());
        return app;
    }

    // Success is judged only by a zero exit code; `password` goes to runPortalCommand alongside
    // the arguments, and the command's output is not read.
    bool addPlaylist(const QString &device, const QStringList &options, const QByteArray &password = {})
    {
        const CommandResult added = runPortalCommand(
            QStringList{"add-playlist", "--db", portalDb(), "--device-id", device} + options, password);
        return added.exitCode == 0;
    }

    // Collects the status of each PlayListState the spy caught, in the order they were emitted, so
    // a test can compare the whole sequence at once.
    static QList<PlayListProcessStatus> statuses(const QSignalSpy &spy)
    {
        QList<PlayListProcessStatus> list;
        for (const QList<QVariant> &arguments : spy)
            list.append(arguments.at(0).value<PlayListState>().status);
        return list;
    }

private slots:
    void initTestCase()
    {
        // The portal must be up before any install, because the fixture's settings name its API
        // base.
        QVERIFY(m_portal.start(portalDb()));
        QVERIFY(m_provider.start());
    }

    void startReachesTheHomeScreenAfterTheCatalogueLoadStarts()
    {
        const QString device = QStringLiteral("WINDOWS-FLOW");
        // Three playlists for one device: a provider account, one with an rtmp address, and an M3U
        // address with a wrong password; the list shown later holds only the first and third.
        QVERIFY(addPlaylist(device,
                            {"--name", "Demo provider", "--url", m_provider.base() + "/", "--type", "xc",
                             "--username", "demo", "--password", "-"},
                            "demo\n"));
        QVERIFY(addPlaylist(device, {"--name", "Not usable", "--url", "rtmp://elsewhere/x"}));
        QVERIFY(
            addPlaylist(device, {"--name", "Demo list", "--url",
                                 m_provider.base() + "/get.php?username=demo&password=wrong&output=m3u8"}));

        QString listId;
        {
            // The first base is refusedBase(), listed ahead of the portal's, so the start can
            // reach the portal only through the second entry.
            auto app = install("flow", {refusedBase(), m_portal.apiBase()});
            QVERIFY(app->ready);
            // Created before start() so that the spy catches every state the start publishes.
            QSignalSpy states(&app->playListBloc(), &PlayListBloc::stateChanged);

            // The home page as it opens (live TV), no section chosen.
            QCOMPARE(app->start().homeSection, std::optional<QString>(QString()));
            // Milliseconds since the content state last entered LOADING, taken when start()
            // returned; it is checked further down against the five-second wait.
            const qint64 homeAfter = app->sinceCatalogueLoad.elapsed();

            // The languages came first, then the usable playlists, then the selection of the first.
            QCOMPARE(appValues().languageCode, QStringLiteral("en"));
            QCOMPARE(statuses(states), (QList<PlayListProcessStatus>{PlayListProcessStatus::UPDATE,
                                                                     PlayListProcessStatus::UPDATED,
                                                                     PlayListProcessStatus::SELECTED}));
            const QList<PlayListModel> playlists = app->playListBloc().state().playlists.value();
            QCOMPARE(playlists.size(), 2);
            QCOMPARE(playlists.at(0).title, QStringLiteral("Demo provider"));
            // The base given with a final slash becomes a get.php address carrying the account's
            // credentials, with the slash not doubled.
            QCOMPARE(playlists.at(0).url, m_provider.base() + "/get.php?username=demo&password=demo");
            QCOMPARE(playlists.at(1).title, QStringLiteral("Demo list"));
            listId = playlists.at(1).id;
            const QString providerId = playlists.at(0).id;
            QCOMPARE(app->playListBloc().selectedPlaylistId(), providerId);
            QCOMPARE(app->core(store_keys::recentPlaylistId), providerId);
            QCOMPARE(app->openPlaylistStore(), "mirelo-" + providerId);
            // The stored copy keeps all three playlists, the unusable one included, while the
            // state holds only the two usable ones.
            QCOMPARE(QJsonDocument::fromJson(app->core(store_keys::playlists).toUtf8()).array().size(), 3);

            // A provider account that logs in: its catalogues come through the player API.
            QCOMPARE(app->catalogueLoads, QStringList{"api"});
            QTRY_COMPARE_WITH_TIMEOUT(app->cataloguesLoaded, 1, 30000);
            QVERIFY(!app->contentBloc().state().channels.isEmpty());
            QVERIFY(!app->contentBloc().state().movies.isEmpty());
            QCOMPARE(app->contentBloc().state().account.isM3u(), false);
            QCOMPARE(app->contentBloc().state().account.server(), m_provider.base());
            QCOMPARE(app->userBloc().state().status, UserProcessStatus::EXPIRE_UPDATED);
            // Five seconds from the catalogue load to the home screen (coarse timers may be 5 % early).
            QVERIFY2(homeAfter >= 4750, qPrintable(QString::number(homeAfter)));

            // Switching from the playlists section: the same selection without the home screen.
            QVERIFY(bounded::waitFor(app->session().select(listId)));
            QCOMPARE(app->playListBloc().selectedPlaylistId(), listId);
            QCOMPARE(app->openPlaylistStore(), "mirelo-" + listId);
            QCOMPARE(app->catalogueLoads, (QStringList{"api", "m3u"}));
            QTRY_COMPARE_WITH_TIMEOUT(app->cataloguesLoaded, 2, 30000);
            QCOMPARE(app->contentBloc().state().account.isM3u(), true);
            QCOMPARE(app->contentBloc().state().account.streamFormat(), QStringLiteral("m3u8"));
        }

        // The next start, offline, takes the stored copy and selects the playlist used last.
        auto app = install("flow", {refusedBase()});
        QCOMPARE(app->start().homeSection, std::optional<QString>(QString()));
        QCOMPARE(app->playListBloc().selectedPlaylistId(), listId);
        QCOMPARE(app->openPlaylistStore(), "mirelo-" + listId);
        // The new fixture's counters start empty, so only this start's load shows, and it is M3U
        // because the list used last is an M3U address.
        QCOMPARE(app->catalogueLoads, QStringList{"m3u"});
    }

    // Deleting through the portal moves the selection to the neighbour; deleting the last one empties the
    // catalogues.
    void deletionMovesTheSelection()
    {
        const QString device = QStringLiteral("WINDOWS-DELETE");
        // Two provider accounts with the same credentials, so whichever is selected, its catalogue
        // loads through the player API.
        for (const QString &name : {QStringLiteral("First"), QStringLiteral("Second")}) {
            QVERIFY(addPlaylist(device,
                                {"--name", name, "--url", m_provider.base() + "/", "--type", "xc",
                                 "--username", "demo", "--password", "-"},
                                "demo\n"));
        }
        auto app = install("delete", {m_portal.apiBase()});
        QVERIFY(app->start().homeSection);
        QTRY_COMPARE_WITH_TIMEOUT(app->cataloguesLoaded, 1, 30000);
        const QList<PlayListModel> playlists = app->playListBloc().state().playlists.value();
        QCOMPARE(app->playListBloc().selectedPlaylistId(), playlists.at(0).id);

        // An id the list does not hold changes nothing.
        QVERIFY(!bounded::waitFor(app->session().deletePlaylist(QStringLiteral("987654"))));
        QCOMPARE(app->playListBloc().state().playlists.value(), playlists);
        QCOMPARE(app->playListBloc().selectedPlaylistId(), playlists.at(0).id);

        QVERIFY(bounded::waitFor(app->session().deletePlaylist(playlists.at(0).id)));
        // The selection moves asynchronously after the delete returns, hence the retrying compare.
        QTRY_COMPARE(app->playListBloc().selectedPlaylistId(), playlists.at(1).id);
        QTRY_COMPARE(app->playListBloc().state().playlists.value(), QList<PlayListModel>{playlists.at(1)});
        QCOMPARE(app->core(store_keys::recentPlaylistId), playlists.at(1).id);
        // The second catalogue load belongs to the neighbour that became selected.
        QTRY_COMPARE_WITH_TIMEOUT(app->cataloguesLoaded, 2, 30000);

        QVERIFY(bounded::waitFor(app->session().deletePlaylist(playlists.at(1).id)));
        QTRY_VERIFY(app->playListBloc().state().playlists.value().isEmpty());
        // With no playlist left, the content state goes back to INIT and holds no channels.
        QCOMPARE(app->contentBloc().state().status, ContentProcessStatus::INIT);
        QVERIFY(app->contentBloc().state().channels.isEmpty());

        // The store of the deleted playlist was the one in use: it stays open for the reads that follow,
        // and opening it again by name (as clearing the watch lists does) finds that same store.
        const QString inUse = "mirelo-" + playlists.at(1).id;
        QCOMPARE(app->openPlaylistStore(), inUse);
        QString error;
        const auto reopened = bounded::waitFor(app->storage().stores().open(inUse, &error));
        // Opening by name must give back the very store object the storage holds, so the pointers
        // are compared, not just the names.
        QVERIFY2(reopened && reopened.get() == app->storage().dataHive(), qPrintable(error));
        // One entry that contains a comma and a space, written under lockedChannels and read back
        // intact through getLockedCategories.
        app->storage().saveStringData(store_keys::lockedChannels, mark_codec::joinList({"Sport, HD"}));
        QCOMPARE(app->storage().getLockedCategories(ContentsType::movie), QStringList{"Sport, HD"});
    }

    // A store found damaged is told once (the window asks when it is shown), and a playlist store found
    // damaged later is told as it opens; the values outside the damage are all there.
    void damagedStoresAreTold()
    {
        const QString data = m_folders.path("damaged/data");
        QDir().mkpath(data);
        // Writes two frames: the first with the low bit of its ninth byte flipped so that it no
        // longer reads back, and an intact second frame holding the language code.
        const auto writeDamaged = [](const QString &path) {
            QByteArray frame = store_frame::encode("theme", "bg2.png");
            frame[8] = char(frame.at(8) ^ 0x01);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(frame + store_frame::encode(store_keys::languageCode.toUtf8(), "fr"));
        };
        // The core store file: the fixture must still open it and keep the intact frame.
        writeDamaged(data + "/hive-mirelo-box.store");
        auto app = install("damaged", {refusedBase()});
        QVERIFY(app->ready);
        QCOMPARE(app->core(store_keys::languageCode), QStringLiteral("fr"));
        // The damaged file is kept beside the store under a .damaged name.
        QVERIFY(QFile::exists(data + "/hive-mirelo-box.store.damaged"));

        QSignalSpy toasts(&app->session(), &PlaylistSession::toast);
        app->session().reportRecoveredStores();
        // A second report finds nothing new, so only one toast is emitted.
        app->session().reportRecoveredStores();
        QCOMPARE(toasts.count(), 1);
        QVERIFY(toasts.at(0).at(0).toString().contains("repaired"));

        writeDamaged(data + "/mirelo-7.store");
        // Opening playlist store "7" meets its damage and emits the second toast as it opens.
        QVERIFY(bounded::waitFor(app->storage().initDataStroage("7")));
        QCOMPARE(toasts.count(), 2);
        // getStringData reads the playlist store just opened, whose intact frame carried "fr".
        QCOMPARE(app->storage().getStringData(store_keys::languageCode), QStringLiteral("fr"));
    }

    void deviceWithoutPlaylistsOpensThePlaylistsSection()
    {
        auto app = install("empty", {m_portal.apiBase()});
        QSignalSpy states(&app->playListBloc(), &PlayListBloc::stateChanged);

        // The Playlists section, by its name.
        QCOMPARE(app->start().homeSection, std::optional<QString>(QStringLiteral("playlist")));
        QCOMPARE(statuses(states), (QList<PlayListProcessStatus>{PlayListProcessStatus::UPDATE,
                                                                 PlayListProcessStatus::UPDATED}));
        // The list is set but empty, which tells a finished update apart from one never made.
        QVERIFY(app->playListBloc().state().playlists.has_value());
        QVERIFY(app->playListBloc().state().playlists->isEmpty());
        QVERIFY(app->catalogueLoads.isEmpty());
        QCOMPARE(app->openPlaylistStore(), QString());
    }
};

// Runs the tests with a non-GUI application object, whose event loop drives the coroutines and
// queued signals.
QTEST_GUILESS_MAIN(TestPlaylistFlow)
#include "tst_playlist_flow.moc"
