#include "http_helper.h"
#include "portal_backend.h"
#include "portal_process.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QByteArray envelope(const QJsonValue &payload)
{
    const QString data = DataEncodeRepository().customEncode(QString::fromUtf8(json_text::compact(payload)));
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestPortalServer : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    PortalBackend m_backend;
    QString m_db;
    PortalProcess m_portal;
    QNetworkAccessManager m_http;
    QString m_mac;

    QString db() const { return m_db; }

    HttpResult api(const QString &path, const QByteArray &body)
    {
        return httpRequest(m_http, "POST", m_portal.apiBase() + path, body, "application/json");
    }

    std::optional<QJsonValue> decoded(const HttpResult &result)
    {
        const QJsonObject body = QJsonDocument::fromJson(result.body).object();
        return DataEncodeRepository().customDecode(body.value("data").toString());
    }

    QJsonObject playlistInfo(const QString &deviceId)
    {
        const HttpResult result = api("/playlist_info", envelope(QJsonObject{{"app_device_id", deviceId},
                                                                             {"app_type", "windows"},
                                                                             {"version", "1.0.0"}}));
        if (result.status != 200)
            return {};
        return decoded(result).value_or(QJsonValue()).toObject();
    }

    HttpResult web(const QByteArray &method, const QString &path, const QByteArray &body = {},
                   const QByteArray &cookie = {})
    {
        return httpRequest(m_http, method, m_portal.webBase() + path, body,
                           body.isEmpty() ? QByteArray() : "application/x-www-form-urlencoded", cookie);
    }

    QByteArray signIn(const QString &mac, const QString &key, int *status = nullptr)
    {
        // The form's token comes with the page, in the form and in a cookie.
        const HttpResult form = web("GET", "mylist");
        const QString token = QRegularExpression(QStringLiteral("name=\"signin_token\" value=\"([^\"]+)\""))
                                  .match(QString::fromUtf8(form.body))
                                  .captured(1);
        const HttpResult result =
            web("POST", "mylist/signin",
                formBody({{"signin_token", token}, {"mac_address", mac}, {"device_key", key}}),
                form.setCookie.split(';').value(0));
        if (status)
            *status = result.status;
        return result.setCookie.split(';').value(0);
    }

private slots:
    void initTestCase()
    {
        m_db = m_backend.newDatabase(m_folders, "portal");
        QVERIFY(!m_db.isEmpty());
        QVERIFY(m_portal.start(db()));
        m_mac = playlistInfo("WINDOWS-SERVER-TEST").value("mac_address").toString();
        QVERIFY(!m_mac.isEmpty());
    }

    void devicesAreRegisteredOnce()
    {
        const QJsonObject first = playlistInfo("WINDOWS-NEW-DEVICE");
        const QString mac = first.value("mac_address").toString();
        QVERIFY2(QRegularExpression("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$").match(mac).hasMatch(), qPrintable(mac));
        QVERIFY2(QString("26ae").contains(mac.at(1)), "locally administered, unicast");
        QVERIFY(QRegularExpression("^[0-9]{6}$").match(first.value("device_key").toString()).hasMatch());
        QCOMPARE(first.value("parent_pin").toString(), QString());
        QCOMPARE(first.value("urls").toArray(), QJsonArray());

        const QJsonArray languages = first.value("languages").toArray();
        QCOMPARE(languages.size(), 4);
        QCOMPARE(languages.at(0).toObject().value("code").toString(), QStringLiteral("en"));
        for (const QJsonValue &language : languages)
            QVERIFY(language.toObject().value("words").toObject().size() > 60);

        const QJsonObject again = playlistInfo("WINDOWS-NEW-DEVICE");
        QCOMPARE(again.value("mac_address"), first.value("mac_address"));
        QCOMPARE(again.value("device_key"), first.value("device_key"));
        QVERIFY(playlistInfo("WINDOWS-OTHER-DEVICE").value("mac_address") != first.value("mac_address"));
    }

    void unreadableRequestsChangeNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        const QJsonObject good{{"is_created", false},
                               {"playlist_type", "general"},
                               {"url", "http://a/x.m3u"},
                               {"playlist_name", "A"}};
        auto withMac = [this](QJsonObject payload) {
            payload.insert("mac_address", m_mac);
            payload.insert("app_type", "windows");
            return envelope(payload);
        };
        auto adding = [&](const QJsonValue &playlist) {
            return withMac({{"playlists", QJsonArray{playlist}}});
        };
        auto changed = [](QJsonObject object, const QString &key, const QJsonValue &value) {
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
            return object;
        };

        QTest::newRow("body not JSON") << "/playlist_info" << QByteArray("hello") << 400;
        QTest::newRow("body a list") << "/playlist_info" << QByteArray("[]") << 400;
        QTest::newRow("no data") << "/playlist_info" << QByteArray("{}") << 400;
        QTest::newRow("data a number") << "/playlist_info" << QByteArray(R"({"data":5})") << 400;
        QTest::newRow("data unreadable")
            << "/playlist_info" << QByteArray(R"({"data":"!!not scrambled"})") << 400;
        QTest::newRow("payload a list") << "/playlist_info" << envelope(QJsonArray{1}) << 400;
        QTest::newRow("no device id")
            << "/playlist_info" << envelope(QJsonObject{{"app_type", "windows"}}) << 400;
        QTest::newRow("device id a number")
            << "/playlist_info" << envelope(QJsonObject{{"app_device_id", 5}}) << 400;
        QTest::newRow("no MAC") << "/update_playlist"
                                << envelope(QJsonObject{{"playlists", QJsonArray{good}}}) << 400;
        QTest::newRow("unknown MAC") << "/update_playlist"
                                     << envelope(QJsonObject{{"mac_address", "02:00:00:00:00:00"},
                                                             {"playlists", QJsonArray{good}}})
                                     << 404;
        QTest::newRow("playlists not a list") << "/update_playlist" << withMac({{"playlists", good}}) << 400;
        QTest::newRow("playlist not an object") << "/update_playlist" << adding("http://a") << 400;
        QTest::newRow("no address") << "/update_playlist"
                                    << adding(changed(good, "url", QJsonValue::Undefined)) << 400;
        QTest::newRow("address a number") << "/update_playlist" << adding(changed(good, "url", 7)) << 400;
        QTest::newRow("unknown kind")
            << "/update_playlist" << adding(changed(good, "playlist_type", "ftp")) << 400;
        QTest::newRow("no is_created")
            << "/update_playlist" << adding(changed(good, "is_created", QJsonValue::Undefined)) << 400;
        QTest::newRow("name a list") << "/update_playlist"
                                     << adding(changed(good, "playlist_name", QJsonArray{})) << 400;
        QTest::newRow("good then bad")
            << "/update_playlist" << withMac({{"playlists", QJsonArray{good, changed(good, "url", "")}}})
            << 400;
        QTest::newRow("adding and removing")
            << "/update_playlist"
            << withMac({{"playlists", QJsonArray{good}}, {"remove_ids", QJsonArray{"1"}}}) << 400;
        QTest::newRow("neither") << "/update_playlist" << withMac({}) << 400;
        QTest::newRow("remove id an object")
            << "/update_playlist" << withMac({{"remove_ids", QJsonArray{QJsonObject{}}}}) << 400;
        QTest::newRow("PIN a number") << "/changeParentPin" << withMac({{"pin_code", 1234}}) << 400;
        QTest::newRow("PIN too long") << "/changeParentPin" << withMac({{"pin_code", "12345"}}) << 400;
        QTest::newRow("no PIN") << "/changeParentPin" << withMac({}) << 400;
        QTest::newRow("PIN for unknown MAC")
            << "/changeParentPin"
            << envelope(QJsonObject{{"mac_address", "02:00:00:00:00:00"}, {"pin_code", "1234"}}) << 404;
    }

    void unreadableRequestsChangeNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QJsonObject before = playlistInfo("WINDOWS-SERVER-TEST");

        const HttpResult result = api(path, body);
        QCOMPARE(result.status, status);
        const QJsonObject answer = QJsonDocument::fromJson(result.body).object();
        QVERIFY2(!answer.value("error").toString().isEmpty(), result.body.constData());
        QVERIFY(!answer.contains("data"));

        // Nothing changed, and the portal still answers.
        const QJsonObject after = playlistInfo("WINDOWS-SERVER-TEST");
        QCOMPARE(after.value("urls"), before.value("urls"));
        QCOMPARE(after.value("parent_pin"), before.value("parent_pin"));
        QCOMPARE(after.value("device_key"), before.value("device_key"));
    }

    void oversizedRequestIsRefused()
    {
        const HttpResult result = api("/playlist_info", QByteArray(2 * 1024 * 1024, 'x'));
        QCOMPARE(result.status, 413);
        QVERIFY(!playlistInfo("WINDOWS-SERVER-TEST").isEmpty());
    }

    void updatesAnswerTheWholeList()
    {
        const QString mac = playlistInfo("WINDOWS-UPDATES").value("mac_address").toString();
        const QJsonObject known{
            {"is_created", true}, {"id", "999"}, {"url", "http://ignored"}, {"playlist_type", "general"}};
        const QJsonObject added{
            {"is_created", false}, {"playlist_type", "xc"},         {"url", "http://p:8080"},
            {"origin_type", "xc"}, {"origin_url", "http://p:8080"}, {"password", "pw"},
            {"username", "al"},    {"playlist_name", "P"}};
        const HttpResult addResult =
            api("/update_playlist", envelope(QJsonObject{{"mac_address", mac},
                                                         {"app_type", "windows"},
                                                         {"playlists", QJsonArray{known, added, added}}}));
        QCOMPARE(addResult.status, 200);
        const QJsonArray list = decoded(addResult)->toArray();
        QCOMPARE(list.size(), 2); // entries already on the portal are not added again
        const QJsonObject first = list.at(0).toObject();
        QVERIFY(first.value("id").isString());
        QCOMPARE(first.value("playlist_name").toString(), QStringLiteral("P"));
        QCOMPARE(first.value("playlist_type").toString(), QStringLiteral("xc"));
        QCOMPARE(first.value("username").toString(), QStringLiteral("al"));
        QCOMPARE(first.value("password").toString(), QStringLiteral("pw"));

        // Ids arrive as text or as numbers; another device's ids are ignored.
        const qint64 second = list.at(1).toObject().value("id").toString().toLongLong();
        const HttpResult removed = api(
            "/update_playlist", envelope(QJsonObject{{"mac_address", mac},
                                                     {"app_type", "windows"},
                                                     {"remove_ids", QJsonArray{double(second), "424242"}}}));
        QCOMPARE(removed.status, 200);
        QCOMPARE(decoded(removed)->toArray().size(), 1);
        QCOMPARE(playlistInfo("WINDOWS-UPDATES").value("urls").toArray().size(), 1);

        QCOMPARE(
            api("/changeParentPin",
                envelope(QJsonObject{{"mac_address", mac}, {"app_type", "windows"}, {"pin_code", "0815"}}))
                .status,
            200);
        QCOMPARE(playlistInfo("WINDOWS-UPDATES").value("parent_pin").toString(), QStringLiteral("0815"));
    }

    void mylistPage()
    {
        const QString deviceId = QStringLiteral("WINDOWS-MYLIST");
        const QString evilName = QStringLiteral("<script>alert(\"x\")</script> & 'Co'");
        QCOMPARE(runPortalCommand({"add-playlist", "--db", db(), "--device-id", deviceId, "--name", evilName,
                                   "--url", "http://provider.example:8080", "--type", "xc", "--username",
                                   "al", "--password", "-"},
                                  "pa55-secret\n")
                     .exitCode,
                 0);
        QCOMPARE(runPortalCommand({"add-playlist", "--db", db(), "--device-id", deviceId, "--name", "Query",
                                   "--url", "http://lists.example/get.php?username=al&password=qu3ry-secret"})
                     .exitCode,
                 0);
        const QJsonObject device = playlistInfo(deviceId);
        const QString mac = device.value("mac_address").toString(),
                      key = device.value("device_key").toString();
        // An address no parser accepts still has its password masked on the page.
        QCOMPARE(api("/update_playlist",
                     envelope(QJsonObject{
                         {"mac_address", mac},
                         {"app_type", "windows"},
                         {"playlists", QJsonArray{QJsonObject{{"is_created", false},
                                                              {"playlist_type", "general"},
                                                              {"url", "http://[::1/x?password=r4w-secret"},
                                                              {"playlist_name", "Unparsable"}}}}}))
                     .status,
                 200);

        QCOMPARE(web("GET", "mylist").status, 200);
        int status = 0;
        QVERIFY(signIn(mac, key == "000000" ? "111111" : "000000", &status).isEmpty());
        QCOMPARE(status, 401);
        const QByteArray cookie = signIn(mac.toUpper(), key, &status);
        QCOMPARE(status, 303);
        QVERIFY(cookie.startsWith("mylist_session="));

        HttpResult page = web("GET", "mylist", {}, cookie);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Co&#39;"));
        QVERIFY(!page.body.contains("<script>"));
        QVERIFY(!page.body.contains("pa55-secret"));
        QVERIFY(!page.body.contains("qu3ry-secret"));
        QVERIFY(page.body.contains("http://[::1/x?password=***"));
        QVERIFY(!page.body.contains("r4w-secret"));
        const QString csrf = QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""))
                                 .match(QString::fromUtf8(page.body))
                                 .captured(1);
        QVERIFY(!csrf.isEmpty());

        const QList<QPair<QString, QString>> tom{
            {"name", "Tom & \"Jerry\" +1"}, {"type", "general"}, {"url", "http://x.example/y.m3u"}};
        QCOMPARE(web("POST", "mylist/add", formBody(tom), cookie).status, 403); // no form token
        QCOMPARE(
            web("POST", "mylist/add", formBody(tom + QList<QPair<QString, QString>>{{"csrf", csrf}})).status,
            401); // not signed in
        QCOMPARE(
            web("POST", "mylist/add", formBody(tom + QList<QPair<QString, QString>>{{"csrf", csrf}}), cookie)
                .status,
            303);
        const QList<QPair<QString, QString>> script{
            {"name", "x"}, {"type", "general"}, {"url", "javascript:alert(1)"}, {"csrf", csrf}};
        QCOMPARE(web("POST", "mylist/add", formBody(script), cookie).status, 400);
        QCOMPARE(web("POST", "mylist/add",
                     formBody({{"name", "x"}, {"type", "xc"}, {"url", "http://p"}, {"csrf", csrf}}), cookie)
                     .status,
                 400);
        // NUL and other control characters would be cut or hidden when stored and shown.
        for (const auto &[field, value] :
             QList<QPair<QString, QString>>{{"name", QString("Nul") + QChar(0) + "Name"},
                                            {"url", QString("http://x.example/") + QChar(0) + "y.m3u"},
                                            {"name", "Bell\a"}}) {
            QList<QPair<QString, QString>> fields{
                {"name", "Fine"}, {"type", "general"}, {"url", "http://x.example/z.m3u"}, {"csrf", csrf}};
            for (auto &entry : fields) {
                if (entry.first == field)
                    entry.second = value;
            }
            const HttpResult refused = web("POST", "mylist/add", formBody(fields), cookie);
            QCOMPARE(refused.status, 400);
            QVERIFY(refused.body.contains("control characters"));
        }

        page = web("GET", "mylist", {}, cookie);
        QVERIFY(page.body.contains("Tom &amp; &quot;Jerry&quot; +1"));
        QJsonArray urls = playlistInfo(deviceId).value("urls").toArray();
        QCOMPARE(urls.size(), 4);

        const QString firstId = urls.at(0).toObject().value("id").toString();
        // The first press only asks; the answer deletes.
        const auto question = web("POST", "mylist/delete", formBody({{"id", firstId}, {"csrf", csrf}}), cookie);
        QCOMPARE(question.status, 200);
        QVERIFY(question.body.contains("Delete this playlist?"));
        QCOMPARE(playlistInfo(deviceId).value("urls").toArray().size(), 4);
        QCOMPARE(web("POST", "mylist/delete", formBody({{"id", "999999"}, {"csrf", csrf}}), cookie).status, 400);
        QCOMPARE(web("POST", "mylist/delete", formBody({{"id", firstId}, {"csrf", csrf}, {"confirm", "yes"}}), cookie)
                     .status,
                 303);
        urls = playlistInfo(deviceId).value("urls").toArray();
        QCOMPARE(urls.size(), 3);
        QVERIFY(urls.at(0).toObject().value("id").toString() != firstId);

        QCOMPARE(web("POST", "mylist/pin", formBody({{"pin", "12"}, {"csrf", csrf}}), cookie).status, 400);
        QCOMPARE(web("POST", "mylist/pin", formBody({{"pin", "2468"}, {"csrf", csrf}}), cookie).status, 303);
        QCOMPARE(playlistInfo(deviceId).value("parent_pin").toString(), QStringLiteral("2468"));

        QCOMPARE(web("POST", "mylist/signout", formBody({{"csrf", csrf}}), cookie).status, 303);
        QVERIFY(!web("GET", "mylist", {}, cookie).body.contains("Sign out"));
    }

    void guessingDeviceKeysIsSlowedDown()
    {
        const QJsonObject device = playlistInfo("WINDOWS-GUESSED");
        const QString mac = device.value("mac_address").toString(),
                      key = device.value("device_key").toString();
        const QString wrong = key == "000000" ? "111111" : "000000";
        int status = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            signIn(mac, wrong, &status);
            QCOMPARE(status, 401);
        }
        QVERIFY(signIn(mac, key, &status).isEmpty());
        QCOMPARE(status, 429);
    }

    void adminCommands()
    {
        // Passwords never travel in the arguments.
        CommandResult result = runPortalCommand({"add-playlist", "--db", db(), "--device-id", "WINDOWS-ADMIN",
                                                 "--name", "A", "--url", "http://p", "--type", "xc",
                                                 "--username", "al", "--password", "visible"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("--password -"));
        QCOMPARE(runPortalCommand({"show", "--db", db(), "--device-id", "WINDOWS-ADMIN"}).exitCode,
                 1); // nothing registered

        result = runPortalCommand({"add-playlist", "--db", db(), "--device-id", "WINDOWS-ADMIN", "--name",
                                   "A", "--url", "http://p"});
        QCOMPARE(result.exitCode, 0);
        result = runPortalCommand({"show", "--db", db(), "--device-id", "WINDOWS-ADMIN"});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QRegularExpression("^mac_address=[0-9a-f:]{17}\ndevice_key=[0-9]{6}\n$")
                    .match(result.out)
                    .hasMatch());
        QCOMPARE(runPortalCommand({"show", "--db", db()}).exitCode, 2);

        // An address with a password comes from standard input, before the password.
        result = runPortalCommand({"add-playlist", "--db", db(), "--device-id", "WINDOWS-ADMIN", "--name",
                                   "B", "--url", "-", "--type", "xc", "--username", "al", "--password", "-"},
                                  "http://p/get.php?username=al&password=in-url\npa55\n");
        QCOMPARE(result.exitCode, 0);
        const QJsonObject added = playlistInfo("WINDOWS-ADMIN").value("urls").toArray().last().toObject();
        QCOMPARE(added.value("url").toString(),
                 QStringLiteral("http://p/get.php?username=al&password=in-url"));
        QCOMPARE(added.value("password").toString(), QStringLiteral("pa55"));
        QCOMPARE(runPortalCommand({"add-playlist", "--db", db(), "--device-id", "WINDOWS-ADMIN", "--name",
                                   "C", "--url", "-"})
                     .exitCode,
                 1); // nothing on standard input

        // A damaged database is reported and left as it was.
        const QString damaged = m_folders.path("damaged.db");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'z'));
        file.close();
        const QByteArray hash = fileHash(damaged);
        result = runPortalCommand({"show", "--db", damaged, "--device-id", "X"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("not a usable portal database"));
        result = runPortalCommand({"serve", "--listen", "127.0.0.1:0", "--db", damaged});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(fileHash(damaged), hash);
    }
};

QTEST_GUILESS_MAIN(TestPortalServer)
#include "tst_portal_server.moc"
