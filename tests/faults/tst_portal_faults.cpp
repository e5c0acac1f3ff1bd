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

// The playlist state as far as the portal client reaches it.
struct PlaylistState {
    QJsonArray held;
    QString selected;
    int starts = 0;

    PlaylistStateLink link()
    {
        PlaylistStateLink link;
        link.heldPlaylists = [this] { return held; };
        link.selectedPlaylistId = [this] { return selected; };
        link.loadPlaylists = [this](QJsonArray usable) -> QCoro::Task<bool> {
            ++starts;
            held = usable;
            selected = usable.isEmpty() ? QString() : usable.first().toObject().value("id").toString();
            co_return true;
        };
        link.replacePlaylists = [this](QJsonArray list) { held = list; };
        link.removePlaylist = [this](QString id) {
            for (qsizetype i = 0; i < held.size(); ++i) {
                if (held.at(i).toObject().value("id").toString() == id)
                    held.removeAt(i--);
            }
        };
        return link;
    }
};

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

    std::unique_ptr<ClientFixture> fixture(const QString &dataDir, const QStringList &bases,
                                           PlaylistState &state)
    {
        auto f = std::make_unique<ClientFixture>(dataDir, m_keyFile, bases);
        f->playlists->setStateLink(state.link());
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
            PlaylistState state;
            auto f = fixture(m_installation, {m_portal.apiBase()}, state);
            f->storage->saveCoreData(store_keys::windowsDeviceId, QStringLiteral("WINDOWS-FAULTS-1"));
            QVERIFY(f->start());
            QVERIFY(bounded::waitFor(
                f->playlists->addPlaylist("Provider", "al", "pw", "http://provider.example:8080/", "xc")));
            QVERIFY(bounded::waitFor(f->pinChange->changePinCode("4821")));
        }
        PlaylistState state;
        auto f = fixture(m_installation, {m_portal.apiBase()}, state);
        QSignalSpy done(f->playlists.get(), &PlaylistRepository::dataLoaded);
        QVERIFY(f->start());
        QVERIFY(waitUntil([&] { return done.count() == 1; }));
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
        PlaylistState state;
        auto f = fixture(copyOfInstallation(), urls, state);
        QSignalSpy toasts(f->playlists.get(), &PlaylistRepository::toast);
        QSignalSpy done(f->playlists.get(), &PlaylistRepository::dataLoaded);

        QElapsedTimer started;
        started.start();
        const bool answered = f->start();
        QVERIFY(waitUntil([&] { return done.count() == 1; }));
        qInfo("start-up took %lld ms", qlonglong(started.elapsed()));

        QCOMPARE(answered, answeringBase >= 0);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        if (answered) {
            QCOMPARE(appValues().apiUrl, urls.at(answeringBase));
            QCOMPARE(f->core(store_keys::apiUrl), urls.at(answeringBase));
        }
        QVERIFY(Kept::of(*f) == m_kept);
        QCOMPARE(state.starts, 1);
        QCOMPARE(state.held.size(), 1); // the stored playlist reaches the playlist state
        QCOMPARE(toasts.count(), 0);    // an offline start with stored data goes on without a word
    }

    // A first start with nothing stored and no portal that answers sensibly: the toast says so and the
    // splash screen stays (no playlists reach the state).
    void firstStartWithBrokenBasesIsTold()
    {
        std::vector<std::unique_ptr<ScriptedHttpServer>> servers;
        const QStringList urls = basesFor({"html", "no-answer", "slow"}, servers);
        PlaylistState state;
        auto f = fixture(m_folders.path(QStringLiteral("first-start")), urls, state);
        QSignalSpy toasts(f->playlists.get(), &PlaylistRepository::toast);
        QVERIFY(!f->start());
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Failed to connect server"));
        QCOMPARE(state.starts, 0);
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
        PlaylistState state;
        auto f = fixture(copyOfInstallation(), {m_portal.apiBase()}, state);
        QSignalSpy done(f->playlists.get(), &PlaylistRepository::dataLoaded);
        QVERIFY(f->start());
        QVERIFY(waitUntil([&] { return done.count() == 1; }));
        const QJsonArray heldBefore = state.held;

        std::vector<std::unique_ptr<ScriptedHttpServer>> servers;
        appValues().apiUrl = basesFor({fault}, servers).constFirst();

        QVERIFY(!bounded::waitFor(
            f->playlists->addPlaylist("More", "", "", "http://lists.example/more.m3u", "general")));
        QCOMPARE(bounded::waitFor(f->pinChange->changePinCode("1357")), passes.contains("pin"));
        if (passes.contains("delete"))
            return; // the playlist goes from the list; the portal's list comes back at the next start
        QVERIFY(!bounded::waitFor(f->playlists->deletePlaylist(state.selected)));
        QCOMPARE(state.held, heldBefore);
        QVERIFY(Kept::of(*f) == m_kept);
    }
};

QTEST_GUILESS_MAIN(TestPortalFaults)
#include "tst_portal_faults.moc"
