// The device portal fails while the program starts or changes its playlists: bases that refuse the
// connection, answer too late, or answer garbage. The real mirelo-portal stands beside the broken bases.
#include "client_fixture.h"
#include "portal_process.h"
#include "portal_scrambler.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Short, so that a slow base costs the test little; the slow base answers well after them.
constexpr PortalTimeouts kTimeouts{500ms, 1500ms};
constexpr int kSlowAnswerMs = 4000;

QByteArray envelope(const QByteArray &payloadJson)
{
    return QJsonDocument(QJsonObject{{"data", portal_scrambler::encodeAnswer(payloadJson)}})
        .toJson(QJsonDocument::Compact);
}

// A start-up answer that, taken, would replace the device's identity, PIN and playlists.
QByteArray impostorAnswer()
{
    return envelope(QJsonDocument(QJsonObject{{"mac_address", "66:66:66:66:66:66"},
                                              {"device_key", "666666"},
                                              {"parent_pin", "0000"},
                                              {"urls", QJsonArray()}})
                        .toJson(QJsonDocument::Compact));
}

ScriptedHttpServer::Answer faultAnswer(const QString &kind)
{
    ScriptedHttpServer::Answer a;
    if (kind == QLatin1String("html")) {
        a.contentType = "text/html";
        a.body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    } else if (kind == QLatin1String("unscrambled")) {
        a.body = "{\"data\":5}";
    } else if (kind == QLatin1String("bad-json")) {
        a.body = envelope("{\"mac_address\":\"66:66");
    } else if (kind == QLatin1String("no-answer")) {
        a.body = envelope("{\"error\":\"maintenance\"}");
    } else if (kind == QLatin1String("cut")) {
        a.body = impostorAnswer();
        a.cutAfter = a.body.size() / 2;
    } else if (kind == QLatin1String("error-500")) {
        a.status = 500;
        a.body = impostorAnswer();
    } else if (kind == QLatin1String("slow")) {
        a.body = impostorAnswer();
        a.delayMs = kSlowAnswerMs;
    }
    return a;
}

// The playlists a start-up handed on; none when it stopped.
std::optional<QList<PlayListModel>> playlistsOf(const DeviceData &data)
{
    if (const auto *list = std::get_if<QList<PlayListModel>>(&data.playlists))
        return *list;
    return std::nullopt;
}

QString toldOf(const DeviceData &data)
{
    const auto *failure = std::get_if<Failure>(&data.playlists);
    return failure ? failure->message : QString();
}

// What a start must never lose.
struct Kept {
    QString playlists, pin, mac, deviceKey, languages;
    static Kept of(const ClientFixture &f)
    {
        return {f.core(store_keys::playlists), f.core(store_keys::lockCode), f.core(store_keys::macAddress),
                f.core(store_keys::deviceKey), f.core(store_keys::languages)};
    }
    bool operator==(const Kept &) const = default;
};

} // namespace

class TestPortalFaults : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    PortalProcess m_portal;
    QString m_installation; // a device the portal knows, with a playlist and a PIN, started once
    QString m_keyFile;
    Kept m_kept;
    int m_copies = 0;

    // A copy of the installation's data folder: each case starts the same device afresh.
    QString copyOfInstallation()
    {
        const QString copy = m_folders.path(QStringLiteral("copy%1").arg(++m_copies));
        QDir().mkpath(copy);
        for (const QString &file : QDir(m_installation).entryList({"*.store"}, QDir::Files))
            QFile::copy(m_installation + '/' + file, copy + '/' + file);
        return copy;
    }

    // Each name becomes a base: "portal" the real one, "refused" a port nobody listens on, any other a
    // fault server answering that way.
    QStringList basesFor(const QStringList &names, std::vector<std::unique_ptr<ScriptedHttpServer>> &servers)
    {
        QStringList bases;
        for (const QString &name : names) {
            if (name == QLatin1String("portal")) {
                bases.append(m_portal.apiBase());
            } else if (name == QLatin1String("refused")) {
                bases.append(refusedBase());
            } else {
                servers.push_back(std::make_unique<ScriptedHttpServer>(faultAnswer(name)));
                bases.append(servers.back()->base());
            }
        }
        return bases;
    }

    std::unique_ptr<ClientFixture> fixture(const QString &dataDir, const QStringList &bases)
    {
        auto f = std::make_unique<ClientFixture>(dataDir, m_keyFile, bases);
        f->playlists->setPortalTimeouts(kTimeouts);
        f->pinChange->setPortalTimeouts(kTimeouts);
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_portal.start(m_folders.path("portal.db")));
        m_installation = m_folders.path("installation");
        m_keyFile = m_folders.path("key");
        {
            auto f = fixture(m_installation, {m_portal.apiBase()});
            f->storage->saveCoreData(store_keys::windowsDeviceId, QStringLiteral("WINDOWS-FAULTS-1"));
            QVERIFY(f->start().answered);
            QVERIFY(std::holds_alternative<QList<PlayListModel>>(bounded::waitFor(
                f->playlists->addPlaylist({}, "Provider", "al", "pw", "http://provider.example:8080/", "xc"))));
            QVERIFY(bounded::waitFor(f->pinChange->changePinCode("4821")));
        }
        auto f = fixture(m_installation, {m_portal.apiBase()});
        const DeviceData data = f->start();
        QVERIFY(data.answered);
        QVERIFY(playlistsOf(data));
        m_kept = Kept::of(*f);
        QCOMPARE(m_kept.pin, QStringLiteral("4821"));
        QCOMPARE(QJsonDocument::fromJson(m_kept.playlists.toUtf8()).array().size(), 1);
        QVERIFY(!m_kept.mac.isEmpty() && !m_kept.deviceKey.isEmpty() && !m_kept.languages.isEmpty());
    }

    void startUpKeepsTheStoredDevice_data()
    {
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<int>("answeringBase"); // index into bases; -1: none answers, the stored copy is used

        QTest::newRow("every base refuses") << QStringList{"refused", "refused", "refused"} << -1;
        QTest::newRow("one slow, the next answers") << QStringList{"refused", "slow", "portal"} << 2;
        QTest::newRow("HTML page") << QStringList{"html", "portal"} << 1;
        QTest::newRow("envelope without scrambled text") << QStringList{"unscrambled", "portal"} << 1;
        QTest::newRow("bad JSON inside a valid envelope") << QStringList{"bad-json", "portal"} << 1;
        QTest::newRow("envelope holding no portal answer") << QStringList{"no-answer", "portal"} << 1;
        QTest::newRow("answer cut mid-body") << QStringList{"cut", "portal"} << 1;
        QTest::newRow("HTTP 500 around an envelope") << QStringList{"error-500", "portal"} << 1;
        QTest::newRow("every base broken") << QStringList{"html", "no-answer", "slow"} << -1;
    }

    // A broken base is passed over for the next one, or the program starts from its stored copy; either
    // way the device's identity, PIN, playlists and languages stay as the real portal last gave them.
    void startUpKeepsTheStoredDevice()
    {
        QFETCH(QStringList, bases);
        QFETCH(int, answeringBase);
        std::vector<std::unique_ptr<ScriptedHttpServer>> servers;
        const QStringList urls = basesFor(bases, servers);
        auto f = fixture(copyOfInstallation(), urls);

        QElapsedTimer started;
        started.start();
        const DeviceData data = f->start();
        qInfo("start-up took %lld ms", qlonglong(started.elapsed()));

        const bool answered = data.answered;
        QCOMPARE(answered, answeringBase >= 0);
        QVERIFY(playlistsOf(data));
        if (answered) {
            QCOMPARE(appValues().apiUrl, urls.at(answeringBase));
            QCOMPARE(f->core(store_keys::apiUrl), urls.at(answeringBase));
        }
        QVERIFY(Kept::of(*f) == m_kept);
        QCOMPARE(playlistsOf(data)->size(), 1); // the stored playlist is handed on
        QCOMPARE(toldOf(data), QString());      // an offline start with stored data goes on without a word
    }

    // A first start with nothing stored and no portal that answers sensibly: the toast says so and the
    // splash screen stays (no playlists reach the state).
    void firstStartWithBrokenBasesIsTold()
    {
        std::vector<std::unique_ptr<ScriptedHttpServer>> servers;
        const QStringList urls = basesFor({"html", "no-answer", "slow"}, servers);
        auto f = fixture(m_folders.path(QStringLiteral("first-start")), urls);
        const DeviceData data = f->start();
        QVERIFY(!data.answered);
        QCOMPARE(toldOf(data), QStringLiteral("Failed to connect server"));
        QVERIFY(!playlistsOf(data));
        QCOMPARE(f->core(store_keys::lockCode), QString());
        QCOMPARE(f->core(store_keys::macAddress), QString());
    }

    void updatesFailAndKeepTheStoredDevice_data()
    {
        QTest::addColumn<QString>("fault");
        // What the operations take for a success: a deletion an envelope with data, a PIN change one
        // whose data unscrambles to any JSON value.
        QTest::addColumn<QStringList>("passes");

        QTest::newRow("portal refuses") << QStringLiteral("refused") << QStringList{};
        QTest::newRow("portal slow") << QStringLiteral("slow") << QStringList{};
        QTest::newRow("HTML page") << QStringLiteral("html") << QStringList{};
        QTest::newRow("bad JSON inside a valid envelope")
            << QStringLiteral("bad-json") << QStringList{"delete"};
        QTest::newRow("envelope holding no portal answer")
            << QStringLiteral("no-answer") << QStringList{"delete", "pin"};
        QTest::newRow("answer cut mid-body") << QStringLiteral("cut") << QStringList{};
        QTest::newRow("HTTP 500 around an envelope") << QStringLiteral("error-500") << QStringList{};
    }

    // Adding a playlist, deleting one and changing the PIN against a broken portal give false (the
    // screens turn that into their failure toast) and change nothing stored.
    void updatesFailAndKeepTheStoredDevice()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, passes);
        auto f = fixture(copyOfInstallation(), {m_portal.apiBase()});
        const DeviceData data = f->start();
        QVERIFY(data.answered);
        // Kept in a named value: a loop over the optional's contents would outlive the temporary optional.
        const std::optional<QList<PlayListModel>> stored = playlistsOf(data);
        QVERIFY(stored);
        QJsonArray held;
        for (const PlayListModel &playlist : *stored)
            held.append(playlist.toJson());

        std::vector<std::unique_ptr<ScriptedHttpServer>> servers;
        appValues().apiUrl = basesFor({fault}, servers).constFirst();

        QVERIFY(std::holds_alternative<Failure>(bounded::waitFor(
            f->playlists->addPlaylist(held, "More", "", "", "http://lists.example/more.m3u", "general"))));
        QCOMPARE(bounded::waitFor(f->pinChange->changePinCode("1357")), passes.contains("pin"));
        if (passes.contains("delete"))
            return; // the playlist goes from the list; the portal's list comes back at the next start
        QVERIFY(!bounded::waitFor(f->playlists->deletePlaylist(playlistsOf(data)->first().id)));
        QVERIFY(Kept::of(*f) == m_kept);
    }
};

QTEST_GUILESS_MAIN(TestPortalFaults)
#include "tst_portal_faults.moc"
