/*
 * Runs the client's start-up and playlist updates against a real portal process, started once in
 * initTestCase on a database of its own, and against scripted servers that refuse, stay silent or
 * give a fixed answer. Each test takes a newInstallation with its own store folder, key file and
 * device identifier. The fixture helper writes that identifier before start, so tests do not
 * register the same device. start() returns DeviceData: answered tells whether a base gave a
 * usable answer, and playlists holds either the playlist list or a Failure. The helpers below read
 * both. Later slots check the portal's command line, the deletion selection plan and the derived
 * device identifier.
 */
#include "client_fixture.h"
#include "portal_backend.h"
#include "portal_process.h"
#include "portal_scrambler.h"
#include "repositories/playlist/playlist_deletion.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

namespace {

// Six pairs of lower-case hex digits joined by colons.
const QRegularExpression kMacAddress(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
// Exactly six digits, as the portal hands out device keys.
const QRegularExpression kDeviceKey(QStringLiteral("^[0-9]{6}$"));

QByteArray scrambledAnswer(const QJsonObject &payload)
{
    // The payload is scrambled as an answer and placed under "data", the shape the client expects
    // from the portal.
    const QString data =
        portal_scrambler::encodeAnswer(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

QJsonArray englishOnly()
{
    return QJsonArray{
        QJsonObject{{"code", "en"}, {"name", "English"}, {"words", QJsonObject{{"live_tv", "Live TV"}}}}};
}

// Whether the start-up handed playlists on, and which (none when it stopped).
bool loaded(const DeviceData &data)
{
    return std::holds_alternative<QList<PlayListModel>>(data.playlists);
}
QList<PlayListModel> playlistsOf(const DeviceData &data)
{
    // get_if gives null when the variant holds a Failure, so a start that stopped yields an empty
    // list.
    const auto *list = std::get_if<QList<PlayListModel>>(&data.playlists);
    return list ? *list : QList<PlayListModel>();
}
// What the user is told of a start-up that stopped.
QString toldOf(const DeviceData &data)
{
    const auto *failure = std::get_if<Failure>(&data.playlists);
    return failure ? failure->message : QString();
}
// The same as playlistsOf, for the Result of an update call.
QList<PlayListModel> listOf(const Result<QList<PlayListModel>> &result)
{
    const auto *list = std::get_if<QList<PlayListModel>>(&result);
    return list ? *list : QList<PlayListModel>();
}
QJsonArray asHeld(const QList<PlayListModel> &list)
{
    // Turns models back into their JSON, so a later addPlaylist receives them as held records.
    QJsonArray held;
    for (const PlayListModel &playlist : list)
        held.append(playlist.toJson());
    return held;
}

} // namespace

class TestPortalClient : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    PortalBackend m_backend;
    QString m_db;
    PortalProcess m_portal;
    int m_installations = 0;

    // A store folder and key file for a new installation, and a device identifier of its own so that the
    // tests do not share a device on the one portal.
    struct Installation {
        QString dataDir;
        QString keyFile;
        QString deviceId;
    };
    Installation newInstallation()
    {
        // The count runs across the whole test run, because one portal database serves every test
        // and each installation needs a new device.
        const int n = ++m_installations;
        return {m_folders.path(QStringLiteral("install%1/data").arg(n)),
                m_folders.path(QStringLiteral("install%1/key").arg(n)),
                QStringLiteral("WINDOWS-TEST-%1").arg(n)};
    }
    std::unique_ptr<ClientFixture> fixture(const Installation &installation, const QStringList &bases)
    {
        auto f = std::make_unique<ClientFixture>(installation.dataDir, installation.keyFile, bases);
        // The identifier is written only when storage is ready and none is stored yet, so a reused
        // installation keeps the one it already has.
        if (f->ready && f->core(store_keys::windowsDeviceId).isEmpty())
            f->storage->saveCoreData(store_keys::windowsDeviceId, installation.deviceId);
        return f;
    }
    QString portalDb() const { return m_db; }

private slots:
    void initTestCase()
    {
        // One database for all tests. If it cannot be made or the portal does not start, the whole
        // test case stops here.
        m_db = m_backend.newDatabase(m_folders, "portal");
        QVERIFY(!m_db.isEmpty());
        QVERIFY(m_portal.start(portalDb()));
    }

    void firstStartRegistersTheDeviceAndLaterStartsKeepIt()
    {
        const Installation installation = newInstallation();
        QString deviceKey, macAddress, deviceId;
        {
            // This one derives its identifier from the machine, as a real first start does.
            ClientFixture f(installation.dataDir, installation.keyFile,
                            {m_portal.apiBase(), refusedBase(), refusedBase()});
            QVERIFY(f.ready);
            const DeviceData data = f.start();
            QVERIFY(data.answered);
            QVERIFY(loaded(data));

            // No identifier was written beforehand, so this one comes from the machine. It must
            // carry the WINDOWS- prefix and be stored in core storage.
            deviceId = appValues().deviceId;
            QVERIFY(deviceId.startsWith("WINDOWS-"));
            QCOMPARE(f.core(store_keys::windowsDeviceId), deviceId);
            deviceKey = appValues().deviceKey;
            macAddress = appValues().macAddress;
            QVERIFY2(kDeviceKey.match(deviceKey).hasMatch(), qPrintable(deviceKey));
            QVERIFY2(kMacAddress.match(macAddress).hasMatch(), qPrintable(macAddress));
            QCOMPARE(f.core(store_keys::deviceKey), deviceKey);
            QCOMPARE(f.core(store_keys::macAddress), macAddress);
            QCOMPARE(f.core(store_keys::lockCode), QString()); // no PIN on the portal yet
            QCOMPARE(appValues().apiUrl, m_portal.apiBase());
            QCOMPARE(f.core(store_keys::apiUrl), m_portal.apiBase());
            QCOMPARE(appValues().languageCode, QStringLiteral("en"));
            QCOMPARE(f.words.getText("live_tv", "?"), QStringLiteral("Live TV"));
            // The portal held no playlists, and the stored copy is the empty JSON list as text.
            QCOMPARE(f.core(store_keys::playlists), QStringLiteral("[]"));
        }

        // The portal's own command must report the same MAC address and device key the client was
        // given, in this exact two-line form.
        const CommandResult shown = runPortalCommand({"show", "--db", portalDb(), "--device-id", deviceId});
        QCOMPARE(shown.exitCode, 0);
        QCOMPARE(shown.out, QStringLiteral("mac_address=%1\ndevice_key=%2\n").arg(macAddress, deviceKey));

        // A second start on the same folders reuses the stored identifier, and the portal returns
        // the same key and MAC address.
        ClientFixture again(installation.dataDir, installation.keyFile, {m_portal.apiBase()});
        QVERIFY(again.start().answered);
        QCOMPARE(appValues().deviceId, deviceId);
        QCOMPARE(appValues().deviceKey, deviceKey);
        QCOMPARE(appValues().macAddress, macAddress);
    }

    void firstBaseRefusedSecondAnswers()
    {
        auto f = fixture(newInstallation(), {refusedBase(), m_portal.apiBase(), refusedBase()});
        QVERIFY(f->start().answered);
        QCOMPARE(appValues().apiUrl, m_portal.apiBase());
        QCOMPARE(f->core(store_keys::apiUrl), m_portal.apiBase());
    }

    void allBasesFailingEndsInTheOfflineFallback()
    {
        QStringList log;
        ScriptedHttpServer first("first", &log), second("second", &log), third("third", &log);
        auto f = fixture(newInstallation(), {first.base(), second.base(), third.base()});

        const DeviceData data = f->start();
        QVERIFY(!data.answered);
        // Four requests: each base once in order, then the second base again.
        QCOMPARE(log, QStringList({"first /api/playlist_info", "second /api/playlist_info",
                                   "third /api/playlist_info", "second /api/playlist_info"}));
        // A first start has nothing stored: only the message, and the splash screen stays.
        QCOMPARE(toldOf(data), QStringLiteral("Failed to connect server"));
        QVERIFY(!loaded(data));
        // A failed first start stores no API base and sets no device key.
        QCOMPARE(f->core(store_keys::apiUrl), QString());
        QCOMPARE(appValues().deviceKey, QString());
    }

    void unreadableAnswerStillBecomesApiUrl()
    {
        QStringList log;
        // The first server answers a JSON object whose data cannot be descrambled. The second
        // sends a properly scrambled body under a text/html content type.
        ScriptedHttpServer garbled("garbled", &log, ScriptedHttpServer::Mode::Answer, 200, "application/json",
                                   R"({"data":"this is not scrambled"})");
        ScriptedHttpServer notJson("html", &log, ScriptedHttpServer::Mode::Answer, 200, "text/html",
                                   scrambledAnswer(QJsonObject{{"device_key", "1"}}));
        {
            auto f = fixture(newInstallation(), {garbled.base(), notJson.base(), refusedBase()});
            QVERIFY(!f->start().answered);
            // Only the base that answered a JSON object counts as having answered.
            QCOMPARE(appValues().apiUrl, garbled.base());
            // The unreadable answer still makes the garbled base the stored API base, even though
            // the start counts as unanswered.
            QCOMPARE(f->core(store_keys::apiUrl), garbled.base());
            QCOMPARE(garbled.requests(), 1);
            QCOMPARE(notJson.requests(), 2); // second, and fourth as the second again
        }
        {
            // With the real portal second, the garbled base is passed over and the portal becomes
            // the API base.
            auto f = fixture(newInstallation(), {garbled.base(), m_portal.apiBase(), refusedBase()});
            QVERIFY(f->start().answered);
            QCOMPARE(appValues().apiUrl, m_portal.apiBase());
            QVERIFY(kDeviceKey.match(appValues().deviceKey).hasMatch());
        }
    }

    void silentBaseIsAbandonedAfterTheTimeout()
    {
        QStringList log;
        ScriptedHttpServer silent("silent", &log, ScriptedHttpServer::Mode::Silent);
        auto f = fixture(newInstallation(), {silent.base(), m_portal.apiBase()});
        // With the first timeout at 300 ms, the silent base gets one request and the start moves
        // on to the portal.
        f->playlists->setPortalTimeouts({std::chrono::milliseconds(300), std::chrono::seconds(5)});
        QVERIFY(f->start().answered);
        QCOMPARE(silent.requests(), 1);
        QCOMPARE(appValues().apiUrl, m_portal.apiBase());
    }

    void answerValuesAreStoredAsText_data()
    {
        // Columns: the answer object the server gives; whether playlists are handed on; and the
        // stored device key, lock code and playlist text afterwards. "(kept)" means the pre-stored
        // text was left alone.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("deviceKey");
        QTest::addColumn<QString>("lockCode");
        QTest::addColumn<QString>("storedPlaylists");

        const QJsonArray urls{QJsonObject{{"id", "1"}, {"url", "http://a/x.m3u"}, {"playlist_name", "A"}},
                              QJsonObject{{"id", "2"}, {"url", "rtmp://b/y"}, {"playlist_name", "B"}}};
        // A numeric device key is stored as the text "123456". The missing PIN clears the
        // pre-stored "9999". The playlists are stored as the compact JSON of urls.
        QTest::newRow("numbers, no PIN")
            << QJsonObject{{"device_key", 123456},
                           {"mac_address", "02:00:00:00:00:01"},
                           {"languages", englishOnly()},
                           {"urls", urls}}
            << true << "123456"
            << "" << QString::fromUtf8(QJsonDocument(urls).toJson(QJsonDocument::Compact));
        // An answer with only a numeric PIN still loads. The lock code becomes "4711", the device
        // key stays empty and the playlists are untouched.
        QTest::newRow("numeric PIN, no members else") << QJsonObject{{"parent_pin", 4711}} << true << ""
                                                      << "4711"
                                                      << "(kept)";
        // A playlist with no url makes the playlists unusable, so nothing is loaded and the stored
        // copy is kept, though the key and PIN are still stored.
        QTest::newRow("playlist without an address")
            << QJsonObject{{"device_key", "1"},
                           {"parent_pin", "1"},
                           {"urls", QJsonArray{QJsonObject{{"id", "9"}}}}}
            << false << "1"
            << "1"
            << "(kept)";
        // Languages without English mean nothing is loaded and the playlists stay as stored, yet
        // the lock code is cleared to empty.
        QTest::newRow("languages without English")
            << QJsonObject{{"languages",
                            QJsonArray{
                                QJsonObject{{"code", "fr"}, {"name", "Français"}, {"words", QJsonObject{}}}}},
                           {"urls", urls}}
            << false << ""
            << ""
            << "(kept)";
    }

    void answerValuesAreStoredAsText()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, loaded);
        QFETCH(QString, deviceKey);
        QFETCH(QString, lockCode);
        QFETCH(QString, storedPlaylists);

        ScriptedHttpServer portal("portal", nullptr, ScriptedHttpServer::Mode::Answer, 200,
                                  "application/json; charset=utf-8", scrambledAnswer(answer));
        auto f = fixture(newInstallation(), {portal.base()});
        // Values stored beforehand show, for each row, whether the answer overwrote them or left
        // them.
        f->storage->saveCoreData(store_keys::lockCode, "9999");
        f->storage->saveCoreData(store_keys::playlists, "(kept)");
        const DeviceData data = f->start();
        QVERIFY(data.answered);
        QCOMPARE(::loaded(data), loaded);
        QCOMPARE(toldOf(data), QString()); // an answer that cannot be used is not told
        QCOMPARE(f->core(store_keys::deviceKey), deviceKey);
        QCOMPARE(f->core(store_keys::lockCode), lockCode);
        QCOMPARE(f->core(store_keys::playlists), storedPlaylists);
        // Only the first row has urls and loads. Its http and rtmp records come down to the one
        // with id "1".
        if (answer.contains("urls") && loaded) {
            // Only usable addresses are handed on; the stored copy keeps them all.
            QCOMPARE(playlistsOf(data).size(), 1);
            QCOMPARE(playlistsOf(data).at(0).id, QStringLiteral("1"));
        }
    }

    void offlineStartUsesTheStoredCopy()
    {
        const Installation installation = newInstallation();
        QString deviceKey, macAddress;
        {
            // "-" makes the portal command read the password from standard input, here "s3cret".
            const CommandResult added =
                runPortalCommand({"add-playlist", "--db", portalDb(), "--device-id", installation.deviceId,
                                  "--name", "Provider", "--url", "http://provider.example:8080", "--type",
                                  "xc", "--username", "al", "--password", "-"},
                                 "s3cret\n");
            QCOMPARE(added.exitCode, 0);
            // An rtmp address, which the client does not hand on but keeps in the stored copy.
            QVERIFY(
                runPortalCommand({"add-playlist", "--db", portalDb(), "--device-id", installation.deviceId,
                                  "--name", "Not usable", "--url", "rtmp://elsewhere/x"})
                    .exitCode == 0);
            auto f = fixture(installation, {m_portal.apiBase()});
            QVERIFY(f->start().answered);
            deviceKey = appValues().deviceKey;
            macAddress = appValues().macAddress;
            // The code is stored in upper case, to check that the offline start applies it as
            // "de".
            f->storage->saveCoreData(store_keys::languageCode, "DE");
        }

        // Every base refuses, so this start can only use what the earlier start stored.
        auto f = fixture(installation, {refusedBase(), refusedBase(), refusedBase()});
        const DeviceData data = f->start();
        QVERIFY(!data.answered);
        QVERIFY(loaded(data));
        QCOMPARE(toldOf(data), QString());
        QCOMPARE(appValues().deviceKey, deviceKey);
        QCOMPARE(appValues().macAddress, macAddress);
        QCOMPARE(appValues().languageCode, QStringLiteral("de"));
        QCOMPARE(f->words.getText("live_tv", "?"), QStringLiteral("Live-TV"));
        // One playlist is handed on, with the password that came from the portal. The stored copy
        // still holds both.
        QCOMPARE(playlistsOf(data).size(), 1);
        const PlayListModel provider = playlistsOf(data).at(0);
        QCOMPARE(provider.title, QStringLiteral("Provider"));
        QCOMPARE(provider.password, QStringLiteral("s3cret"));
        QCOMPARE(QJsonDocument::fromJson(f->core(store_keys::playlists).toUtf8()).array().size(), 2);
    }

    void addDeleteAndChangePinRoundTrips()
    {
        const Installation installation = newInstallation();
        auto f = fixture(installation, {m_portal.apiBase()});
        const DeviceData data = f->start();
        QVERIFY(data.answered);
        QVERIFY(playlistsOf(data).isEmpty());

        // The first add has no held records; the result is the list the portal now keeps.
        QList<PlayListModel> held = listOf(bounded::waitFor(
            f->playlists->addPlaylist({}, "News & <Sport>", "", "", "http://lists.example/news.m3u", "general")));
        QCOMPARE(held.size(), 1);
        // The second add passes the first result back as held records, so the portal receives both
        // playlists.
        held = listOf(bounded::waitFor(
            f->playlists->addPlaylist(asHeld(held), "Provider", "al", "pw", "http://provider.example:8080/", "xc")));
        QCOMPARE(held.size(), 2);
        const PlayListModel news = held.at(0);
        QCOMPARE(news.title, QStringLiteral("News & <Sport>"));
        QCOMPARE(news.url, QStringLiteral("http://lists.example/news.m3u"));
        QCOMPARE(held.at(1).username, QStringLiteral("al"));

        // Deleting the selected first playlist selects the second.
        QVERIFY(bounded::waitFor(f->playlists->deletePlaylist(news.id)));
        // The plan uses the ids as they were before deletion, with the deleted playlist also the
        // selected one.
        const PlaylistDeletion plan = PlaylistDeletion::plan({news.id, held.at(1).id}, news.id, news.id);
        QCOMPARE(plan.selection, PlaylistDeletion::Selection::SelectNeighbour);
        QCOMPARE(plan.neighbourId, held.at(1).id);

        QVERIFY(bounded::waitFor(f->pinChange->changePinCode("4321")));
        QVERIFY(!bounded::waitFor(f->pinChange->changePinCode("12345"))); // more than the PIN field takes
        // The first fixture is released before a new one opens the same folders.
        f.reset();

        // The next start sees what the portal kept.
        auto next = fixture(installation, {m_portal.apiBase()});
        const DeviceData nextData = next->start();
        QVERIFY(nextData.answered);
        QCOMPARE(next->core(store_keys::lockCode), QStringLiteral("4321"));
        QCOMPARE(playlistsOf(nextData).size(), 1);
        QCOMPARE(playlistsOf(nextData).at(0).title, QStringLiteral("Provider"));
    }

    void updatesFailWithoutAPortal()
    {
        // Every base is refused. The MAC address is set by hand because no start ran to supply
        // one.
        auto f = fixture(newInstallation(), {refusedBase()});
        const QJsonArray held{QJsonObject{{"id", "1"}, {"url", "http://a"}}};
        appValues().macAddress = "02:00:00:00:00:09";
        QVERIFY(std::holds_alternative<Failure>(
            bounded::waitFor(f->playlists->addPlaylist(held, "A", "", "", "http://a", "general"))));
        QVERIFY(!bounded::waitFor(f->playlists->deletePlaylist("1")));
        QVERIFY(!bounded::waitFor(f->pinChange->changePinCode("1234")));
    }

    void deletionPlansTheSelection_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("neighbour");
        using S = PlaylistDeletion::Selection;
        QTest::newRow("only one, selected") << QStringList{"a"} << "a"
                                            << "a" << true << int(S::ClearContents) << "";
        QTest::newRow("first of several") << QStringList{"a", "b", "c"} << "a"
                                          << "a" << true << int(S::SelectNeighbour) << "b";
        // Deleting a middle selection picks the previous playlist, "a", not the next one.
        QTest::newRow("middle") << QStringList{"a", "b", "c"} << "b"
                                << "b" << true << int(S::SelectNeighbour) << "a";
        // Deleting a playlist other than the selected one keeps the selection.
        QTest::newRow("not the selected one") << QStringList{"a", "b"} << "a"
                                              << "b" << true << int(S::Keep) << "";
        // An unknown id is reported as not found and changes no selection.
        QTest::newRow("unknown id") << QStringList{"a"} << "a"
                                    << "z" << false << int(S::Keep) << "";
    }

    void deletionPlansTheSelection()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, selected);
        QFETCH(QString, deleted);
        const PlaylistDeletion plan = PlaylistDeletion::plan(ids, selected, deleted);
        QTEST(plan.found, "found");
        // The enum is compared as int, because the data column holds int.
        QTEST(int(plan.selection), "selection");
        QTEST(plan.neighbourId, "neighbour");
    }

    void deviceIdHasTheWindowsShape()
    {
        const QString derived = DeviceIdentity::deriveDeviceId();
        // WINDOWS- followed by upper-case hex in the 8-4-4-4-12 grouping.
        QVERIFY2(QRegularExpression("^WINDOWS-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                     .match(derived)
                     .hasMatch(),
                 qPrintable(derived));
        const QByteArray machine = QSysInfo::machineUniqueId();
        // Where the platform gives a machine id, the identifier without prefix and dashes must
        // equal it in upper case; otherwise only the shape is checked.
        if (!machine.isEmpty())
            QCOMPARE(QString(derived).remove("WINDOWS-").remove('-'), QString::fromLatin1(machine).toUpper());
        // Deriving again must give the same identifier, so restarts keep the same device.
        QCOMPARE(DeviceIdentity::deriveDeviceId(), derived);
    }
};

QTEST_GUILESS_MAIN(TestPortalClient)
#include "tst_portal_client.moc"
