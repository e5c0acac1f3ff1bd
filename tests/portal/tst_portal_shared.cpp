/*
 * Runs two portal processes against one database and drives them over raw HTTP from distinct
 * loopback source addresses, so that each address acts as its own client for the per-address
 * limits. The helpers decode the answer envelope, send a request without waiting, hash a file and
 * run the sqlite3 command-line tool. initTestCase creates the shared database and starts both
 * processes, and every later slot uses them, so devices and counters pile up over the run. Each
 * test therefore picks its own 127.0.x range and device-id prefix. Slots that need one backend
 * skip themselves on the other.
 */
#include "portal_backend.h"
#include "portal_bodies.h"
#include "portal_process.h"
#include "raw_client.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Several portal processes on one database act as one portal: registration, the per-client limits and
// the "mylist" sign-in hold across them; a trusted load balancer passes on the client's address; the
// schema is created, adopted and upgraded by the portal; a database that goes away and comes back; an
// existing SQLite portal copied into PostgreSQL.
namespace {

using namespace std::chrono_literals;

// Reads the "data" string out of the JSON body and decodes it with customDecode. A body without a
// "data" string, or one that fails to decode, gives a null QJsonValue, whose toObject() is empty;
// callers treat an empty object as failure.
QJsonValue answerPayload(const RawClient &client)
{
    const QString data = QJsonDocument::fromJson(client.body()).object().value("data").toString();
    return DataEncodeRepository().customDecode(data).value_or(QJsonValue());
}

// Sends a request on `client` without waiting for the answer.
void sendRequest(RawClient &client, int port, const QByteArray &method, const QByteArray &path,
                 const QByteArray &body, const QByteArray &headers)
{
    // If the connection fails, nothing is sent and the caller only sees it through the client's
    // later state.
    if (!client.connectTo(port))
        return;
    // "Connection: close" makes the server close after answering, which is what the race test
    // waits for with closed(). Each entry in `headers` must end in \r\n because it is spliced in
    // before Content-Length.
    client.send(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

// SHA-256 of the whole file, taken before and after a command to show that the command left the
// file byte for byte unchanged.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs sqlite3 in batch mode with the file and the SQL as arguments and waits up to 30 s. A run
// that does not end normally reports exit code -1; stdout is trimmed, stderr is kept as it is.
CommandResult runSqlite(const QString &file, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Both shared processes live for the whole run, and each test avoids the others' limits by using
// its own source addresses.
class TestPortalShared : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so the two processes stop before the
    // backend and the folders go away.
    TestFolders m_folders;
    PortalBackend m_backend;
    // Database handle from newDatabase: a file path or a connection string, depending on the
    // backend; empty means creation failed.
    QString m_db;
    PortalProcess m_first;
    PortalProcess m_second;

    // Asks for playlist_info for `deviceId` from address `source`. Only a 200 answer yields the
    // decoded object; anything else yields an empty object, with the status written to `status`
    // when one is given. Extra `headers` follow the Content-Type line.
    QJsonObject registered(int port, const QString &source, const QString &deviceId, int *status = nullptr,
                           const QByteArray &headers = {})
    {
        const auto client = rawRequest(port, source, "POST", "/api/playlist_info", playlistInfoBody(deviceId),
                                       "Content-Type: application/json\r\n" + headers);
        if (status)
            *status = client->status();
        return client->status() == 200 ? answerPayload(*client).toObject() : QJsonObject();
    }

    // `cookie` is the "name=value" part of Set-Cookie before the first ';', ready to send back in
    // a Cookie header; `token` is the hidden signin_token field.
    struct SignInForm {
        QByteArray cookie;
        QString token;
    };
    // If the page lacks the header or the field, the matching member stays empty.
    SignInForm signInForm(int port, const QString &source)
    {
        const auto page = rawRequest(port, source, "GET", "/mylist");
        return {page->header("Set-Cookie").split(';').value(0),
                QRegularExpression(QStringLiteral("name=\"signin_token\" value=\"([^\"]+)\""))
                    .match(QString::fromUtf8(page->body()))
                    .captured(1)};
    }
    // Sends the token and cookie exactly as fetched, so a test can take the form from one process
    // and post it to the other.
    std::unique_ptr<RawClient> signIn(int port, const QString &source, const SignInForm &form,
                                      const QString &mac, const QString &key)
    {
        return rawRequest(port, source, "POST", "/mylist/signin",
                          formBody({{"signin_token", form.token}, {"mac_address", mac}, {"device_key", key}}),
                          "Content-Type: application/x-www-form-urlencoded\r\nCookie: " + form.cookie +
                              "\r\n");
    }

private slots:
    // Both processes must be up before any test, since every slot except the schema test talks to
    // them.
    void initTestCase()
    {
        m_db = m_backend.newDatabase(m_folders, "shared");
        QVERIFY(!m_db.isEmpty());
        QVERIFY(m_first.start(m_db));
        QVERIFY(m_second.start(m_db));
    }

    // 30 devices, each requested of both processes, gives 60 overlapping requests. All of them are
    // sent before any wait, so both processes race to create the same rows.
    void registrationIsRaceFreeAcrossProcesses()
    {
        // Each device asked of both processes at the same moment, from addresses of their own.
        constexpr int kDevices = 30;
        std::vector<std::unique_ptr<RawClient>> first, second;
        for (int i = 0; i < kDevices; ++i) {
            const QByteArray body = playlistInfoBody(QStringLiteral("WINDOWS-RACE-%1").arg(i));
            // Every source address registers a single device (127.0.1.N and 127.0.2.N, N = 1..30),
            // far below the 20-per-address limit the next test reaches.
            first.push_back(std::make_unique<RawClient>(QStringLiteral("127.0.1.%1").arg(i + 1)));
            second.push_back(std::make_unique<RawClient>(QStringLiteral("127.0.2.%1").arg(i + 1)));
            sendRequest(*first.back(), m_first.port(), "POST", "/api/playlist_info", body,
                        "Content-Type: application/json\r\n");
            sendRequest(*second.back(), m_second.port(), "POST", "/api/playlist_info", body,
                        "Content-Type: application/json\r\n");
        }
        // Up to 60 s for every connection to close, which happens once the server has answered it.
        QVERIFY(waitUntil(
            [&] {
                return std::all_of(first.begin(), first.end(), [](const auto &c) { return c->closed(); }) &&
                       std::all_of(second.begin(), second.end(), [](const auto &c) { return c->closed(); });
            },
            60s));
        QSet<QString> macs;
        for (int i = 0; i < kDevices; ++i) {
            QCOMPARE(first[i]->status(), 200);
            QCOMPARE(second[i]->status(), 200);
            const QJsonObject a = answerPayload(*first[i]).toObject(),
                              b = answerPayload(*second[i]).toObject();
            QVERIFY(!a.value("mac_address").toString().isEmpty());
            // Equal MAC and key from both processes means each device ended up as one row,
            // whichever process won.
            QCOMPARE(a.value("mac_address"), b.value("mac_address"));
            QCOMPARE(a.value("device_key"), b.value("device_key"));
            macs.insert(a.value("mac_address").toString());
        }
        // 30 distinct MACs: no two devices were given the same address.
        QCOMPARE(macs.size(), kDevices);
        // On PostgreSQL the table is also counted directly; more than 30 rows would mean the race
        // created duplicates.
        if (PortalBackend::isPostgres())
            QCOMPARE(m_backend.server()->query("shared", "SELECT count(*) FROM devices WHERE device_id LIKE "
                                                         "'WINDOWS-RACE-%'"),
                     std::optional<QString>(QString::number(kDevices)));
    }

    // One address registers 20 new devices, alternating between processes (odd i to the first,
    // even to the second), so each process sees only 10. If each process counted on its own, the
    // 21st would still pass; both answering 429 shows the count is shared.
    void newDeviceLimitHoldsAcrossProcesses()
    {
        const QString flooder = QStringLiteral("127.0.3.1");
        int status = 0;
        for (int i = 0; i < 20; ++i) {
            registered(i % 2 ? m_first.port() : m_second.port(), flooder,
                       QStringLiteral("WINDOWS-SPLIT-%1").arg(i), &status);
            QCOMPARE(status, 200);
        }
        for (const PortalProcess *portal : {&m_first, &m_second}) {
            registered(portal->port(), flooder, QStringLiteral("WINDOWS-SPLIT-X"), &status);
            QCOMPARE(status, 429);
        }
    }

    void signInIsSharedAcrossProcesses()
    {
        // A fresh device, registered from an address of its own, to sign in as.
        const QJsonObject device = registered(m_first.port(), "127.0.4.1", "WINDOWS-SIGNIN");
        const QString mac = device.value("mac_address").toString(),
                      key = device.value("device_key").toString();
        QVERIFY(!mac.isEmpty());
        // Any key other than the real one will do; picking between two keeps the wrong key from
        // ever matching.
        const QString wrong = key == "000000" ? "111111" : "000000";

        // Wrong keys counted by either process slow the guesser down on both.
        const QString guesser = QStringLiteral("127.0.4.2");
        const SignInForm form = signInForm(m_first.port(), guesser);
        QList<int> statuses;
        // Attempts alternate second, first, second, and so on, so each process sees three. Five
        // 401s followed by a 429 means the fifth combined failure trips the hold, which neither
        // process reaches alone.
        for (int attempt = 0; attempt < 6; ++attempt)
            statuses << signIn(attempt % 2 ? m_first.port() : m_second.port(), guesser, form, mac, wrong)
                            ->status();
        QCOMPARE(statuses, (QList<int>{401, 401, 401, 401, 401, 429}));

        // The owner takes the form from one process, signs in at the other, and the session holds on both
        // until signing out at either.
        const QString owner = QStringLiteral("127.0.4.3");
        // Success answers 303, a redirect.
        const auto signedIn = signIn(m_second.port(), owner, signInForm(m_first.port(), owner), mac, key);
        QCOMPARE(signedIn->status(), 303);
        // The session cookie "name=value", sent back to both processes from now on.
        const QByteArray cookie = signedIn->header("Set-Cookie").split(';').value(0);
        const QByteArray cookieHeader = "Cookie: " + cookie + "\r\n";
        const auto page = rawRequest(m_first.port(), owner, "GET", "/mylist", {}, cookieHeader);
        QVERIFY(page->body().contains("Sign out"));
        // The sign-out form needs the hex csrf value shown on the signed-in page.
        const QString csrf = QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""))
                                 .match(QString::fromUtf8(page->body()))
                                 .captured(1);
        QCOMPARE(rawRequest(m_second.port(), owner, "POST", "/mylist/signout", formBody({{"csrf", csrf}}),
                            "Content-Type: application/x-www-form-urlencoded\r\n" + cookieHeader)
                     ->status(),
                 303);
        // Signing out at the second process ends the session on the first too, so the session
        // lives in the shared database.
        QVERIFY(!rawRequest(m_first.port(), owner, "GET", "/mylist", {}, cookieHeader)
                     ->body()
                     .contains("Sign out"));
    }

    // One row's peer is the configured proxy address, the other row's is not; each row uses its
    // own peer, so neither row spends the other's limit.
    void trustedProxyPassesOnTheClientAddress_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("headerCounts");
        QTest::newRow("from the trusted proxy") << "127.0.5.1" << true;
        QTest::newRow("from anyone else") << "127.0.5.2" << false;
    }

    void trustedProxyPassesOnTheClientAddress()
    {
        QFETCH(QString, peer);
        QFETCH(bool, headerCounts);
        PortalProcess behindProxy;
        QVERIFY(behindProxy.start(m_db, {"--trusted-proxy", "127.0.5.1"}));
        // First nine characters of the tag with spaces made '-': "from the trusted proxy" gives
        // "from-the-", "from anyone else" gives "from-anyo", so the two rows never share device
        // ids.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(9).replace(' ', '-');
        // The proxy appends the address it saw; whatever the client put before that is not believed.
        const auto forwardedFor = [](const QString &client) {
            // The last entry of the list is the address the proxy saw.
            return "X-Forwarded-For: 10.0.0.99, " + client.toLatin1() + "\r\n";
        };
        int status = 0;
        for (int i = 0; i < 20; ++i) {
            registered(behindProxy.port(), peer, QStringLiteral("WINDOWS-XFF-%1-%2").arg(tag).arg(i), &status,
                       forwardedFor(QStringLiteral("10.1.0.%1").arg(i % 2 ? 1 : 2)) + "");
            QCOMPARE(status, 200);
        }
        // A 21st device, claimed from a client that has registered nothing yet.
        registered(behindProxy.port(), peer, QStringLiteral("WINDOWS-XFF-%1-A").arg(tag), &status,
                   forwardedFor("10.1.0.3"));
        // Behind the proxy each client has its own 20; otherwise the peer has spent them all.
        QCOMPARE(status, headerCounts ? 200 : 429);
    }

    // Only SQLite files can be built by hand with the sqlite3 tool.
    void schemaIsAdoptedAndUpgraded()
    {
        if (PortalBackend::isPostgres())
            QSKIP("a SQLite file from before the migration table");
        // A portal file as the first version left it: no migration table.
        const QString old = m_folders.path("old.db");
        // Two tables and one device created straight with sqlite3, with no schema_migrations table
        // at all.
        QCOMPARE(runSqlite(old,
                           "CREATE TABLE devices (id INTEGER PRIMARY KEY, device_id TEXT NOT NULL UNIQUE, "
                           "mac_address TEXT NOT NULL UNIQUE, device_key TEXT NOT NULL, parent_pin TEXT NOT "
                           "NULL DEFAULT '', created_at TEXT NOT NULL DEFAULT (datetime('now'))); "
                           "CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, device INTEGER NOT "
                           "NULL REFERENCES devices(id) ON DELETE CASCADE, name TEXT NOT NULL, url TEXT NOT "
                           "NULL, username TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '', "
                           "playlist_type TEXT NOT NULL); "
                           "INSERT INTO devices (device_id, mac_address, device_key) "
                           "VALUES ('WINDOWS-OLD', '02:00:00:00:00:07', '123456');")
                     .exitCode,
                 0);
        // Opening the file with "show" adopts it: the device reads back unchanged and versions 1
        // and 2 are recorded.
        const CommandResult shown = runPortalCommand({"show", "--db", old, "--device-id", "WINDOWS-OLD"});
        QCOMPARE(shown.exitCode, 0);
        QCOMPARE(shown.out, QStringLiteral("mac_address=02:00:00:00:00:07\ndevice_key=123456\n"));
        QCOMPARE(runSqlite(old, "SELECT group_concat(version) FROM schema_migrations").out,
                 QStringLiteral("1,2"));

        // A file from a newer portal is refused as it is.
        QCOMPARE(runSqlite(old, "INSERT INTO schema_migrations (version) VALUES (99)").exitCode, 0);
        // The hash taken before the refused run proves the refusal wrote nothing.
        const QByteArray hash = fileHash(old);
        const CommandResult refused = runPortalCommand({"show", "--db", old, "--device-id", "WINDOWS-OLD"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("schema version 99 is newer"), qPrintable(refused.err));
        QCOMPARE(fileHash(old), hash);
    }

    // Needs a PostgreSQL server, which this test stops and restarts; both processes keep running
    // throughout.
    void databaseThatGoesAwayGives503AndComesBack()
    {
        if (!PortalBackend::isPostgres())
            QSKIP("a database server to stop");
        // Registered while the server is up, so it can be compared after the restart.
        const QJsonObject before = registered(m_first.port(), "127.0.6.1", "WINDOWS-OUTAGE");
        QVERIFY(!before.isEmpty());
        m_backend.server()->stop();

        // Both a known device and an unknown one get 503 with a positive Retry-After and a
        // non-empty JSON "error".
        for (const QString &device :
             {QStringLiteral("WINDOWS-OUTAGE"), QStringLiteral("WINDOWS-OUTAGE-NEW")}) {
            const auto refused = rawRequest(m_first.port(), "127.0.6.1", "POST", "/api/playlist_info",
                                            playlistInfoBody(device), "Content-Type: application/json\r\n");
            QCOMPARE(refused->status(), 503);
            QVERIFY(refused->header("Retry-After").toInt() > 0);
            QVERIFY(!QJsonDocument::fromJson(refused->body()).object().value("error").toString().isEmpty());
        }
        // The page too, once it needs the database (a session to look up).
        QCOMPARE(rawRequest(m_second.port(), "127.0.6.1", "GET", "/mylist", {},
                            "Cookie: mylist_session=0123456789abcdef\r\n")
                     ->status(),
                 503);
        // The outage must not stop the process.
        QCOMPARE(m_first.process().state(), QProcess::Running);

        // Neither portal process is restarted.
        QVERIFY(m_backend.server()->restart());
        // The pool reconnects by itself: the first requests after the restart may still meet a dead
        // connection, then every one is answered.
        int status = 0;
        // Retries the known device until it gets 200, for up to 30 s.
        QVERIFY(waitUntil(
            [&] {
                registered(m_first.port(), "127.0.6.1", "WINDOWS-OUTAGE", &status);
                return status == 200;
            },
            30s));
        // The same MAC and key as before the outage: the row came through unchanged.
        const QJsonObject after = registered(m_first.port(), "127.0.6.1", "WINDOWS-OUTAGE");
        QCOMPARE(after.value("mac_address"), before.value("mac_address"));
        QCOMPARE(after.value("device_key"), before.value("device_key"));
        QVERIFY(!registered(m_second.port(), "127.0.6.1", "WINDOWS-OUTAGE-NEW").isEmpty());
        // Two rows match: WINDOWS-OUTAGE and WINDOWS-OUTAGE-NEW. The NEW row comes only from the
        // registration after the restart.
        QCOMPARE(m_backend.server()->query("shared", "SELECT count(*) FROM devices WHERE device_id LIKE "
                                                     "'WINDOWS-OUTAGE%'"),
                 std::optional<QString>(QStringLiteral("2")));
    }

    void sqlitePortalIsCopiedWithoutLoss()
    {
        if (!PortalBackend::isPostgres())
            QSKIP("a PostgreSQL database to copy into");
        // A SQLite portal with two devices, playlists, a PIN, and its newest playlist deleted: the next id
        // must not hand that playlist's id out again.
        const QString file = m_folders.path("to-copy.db");
        // Each device gets three playlists. With ids given out in order, A's take 1–3 and B's take
        // 4–6, so removing "6" leaves 5 playlists, and 7 must come next.
        QStringList devices{"WINDOWS-COPY-A", "WINDOWS-COPY-B"};
        QList<QJsonObject> answers;
        {
            // Scoped so the SQLite process stops before the file is hashed and copied.
            PortalProcess source;
            QVERIFY(source.start(file));
            for (const QString &device : devices) {
                const QString mac =
                    registered(source.port(), "127.0.7.1", device).value("mac_address").toString();
                const QJsonObject playlist{{"is_created", false},    {"playlist_type", "xc"},
                                           {"url", "http://p:8080"}, {"username", "al"},
                                           {"password", "s3cret"},   {"playlist_name", device + " list"}};
                QCOMPARE(rawRequest(source.port(), "127.0.7.1", "POST", "/api/update_playlist",
                                    envelope({{"mac_address", mac},
                                              {"app_type", "windows"},
                                              {"playlists", QJsonArray{playlist, playlist, playlist}}}),
                                    "Content-Type: application/json\r\n")
                             ->status(),
                         200);
                QCOMPARE(rawRequest(
                             source.port(), "127.0.7.1", "POST", "/api/changeParentPin",
                             envelope({{"mac_address", mac}, {"app_type", "windows"}, {"pin_code", "4321"}}),
                             "Content-Type: application/json\r\n")
                             ->status(),
                         200);
            }
            // Registering an existing device id again returns its existing MAC.
            const QString macB =
                registered(source.port(), "127.0.7.1", devices[1]).value("mac_address").toString();
            QCOMPARE(rawRequest(source.port(), "127.0.7.1", "POST", "/api/update_playlist",
                                envelope({{"mac_address", macB},
                                          {"app_type", "windows"},
                                          {"remove_ids", QJsonArray{"6"}}}),
                                "Content-Type: application/json\r\n")
                         ->status(),
                     200);
            // Answers taken after every change, to compare with the copy later.
            for (const QString &device : devices)
                answers << registered(source.port(), "127.0.7.1", device);
        }
        // Taken after the process has stopped, so the copy's effect on the source file can be
        // checked.
        const QByteArray hash = fileHash(file);

        QVERIFY(m_backend.server()->createDatabase("copied"));
        const QString target = m_backend.server()->connection("copied");
        // Puts a password into the connection string after the user name.
        const QString withPassword = QString(target).replace("mirelo@", "mirelo:pw@");
        // A password in the target is refused with advice about PGPASSFILE, and the error must not
        // echo the password back.
        const CommandResult refused = runPortalCommand({"migrate", "--from", file, "--to", withPassword});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains("PGPASSFILE"));
        QVERIFY(!refused.err.contains("pw@"));

        // The same target without a password is accepted.
        const CommandResult copied = runPortalCommand({"migrate", "--from", file, "--to", target});
        QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
        QCOMPARE(copied.out.trimmed(),
                 QStringLiteral("copied 2 devices and 5 playlists; the next playlist id is 7"));
        QCOMPARE(fileHash(file), hash);
        // Copying twice would mix two portals: the second copy is refused and changes nothing.
        const CommandResult again = runPortalCommand({"migrate", "--from", file, "--to", target});
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains("holds devices already"));

        // A portal started on the copied database must give each device exactly the answer the
        // SQLite portal gave.
        PortalProcess copy;
        QVERIFY(copy.start(target));
        for (qsizetype i = 0; i < devices.size(); ++i)
            QCOMPARE(registered(copy.port(), "127.0.7.2", devices[i]), answers[i]);
        const QString macA = answers[0].value("mac_address").toString();
        // One new playlist for device A on the copy.
        const auto added =
            rawRequest(copy.port(), "127.0.7.2", "POST", "/api/update_playlist",
                       envelope({{"mac_address", macA},
                                 {"app_type", "windows"},
                                 {"playlists", QJsonArray{QJsonObject{{"is_created", false},
                                                                      {"playlist_type", "general"},
                                                                      {"url", "http://n/x.m3u"},
                                                                      {"playlist_name", "New"}}}}}),
                       "Content-Type: application/json\r\n");
        QCOMPARE(added->status(), 200);
        // The new playlist is id 7, so the deleted id 6 was not handed out again.
        QCOMPARE(answerPayload(*added).toArray().last().toObject().value("id").toString(),
                 QStringLiteral("7"));
    }
};

// Runs the tests under a QCoreApplication with no GUI; the moc include is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPortalShared)
#include "tst_portal_shared.moc"
