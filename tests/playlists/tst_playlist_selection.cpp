/*
 * Checks the pieces a selection is built from, and the selection itself, against two demo provider
 * processes; the second is started with --expired. All tests share one AppFixture whose only API
 * base is refusedBase(), so nothing comes from a portal, and each test publishes the playlists it
 * needs into the playlist state holder. Data-driven tests cover reading portal objects into
 * PlayListModel, splitting provider addresses into server and credentials, and reading login
 * answers. The others select or switch through the session, then check the stored recent id, the
 * opened store, the account the content state loaded with and which provider requests were made.
 * Because the fixture is shared, tests clear its counters before acting.
 */
#include "app_fixture.h"
#include "demo_provider_process.h"
#include "repositories/playlist/provider_address.h"
#include "repositories/playlist/provider_login.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// An unreadable object yields a default-built model instead of failing here; the tests that need a
// rejection call fromJson themselves.
PlayListModel record(const QJsonObject &object)
{
    const auto built = PlayListModel::fromJson(object);
    return built.value_or(PlayListModel{});
}

// A general playlist whose name is its id, so titles and ids are the same in the tests that use
// it.
PlayListModel general(const QString &id, const QString &url)
{
    return record(QJsonObject{{"id", id}, {"url", url}, {"playlist_name", id}, {"playlist_type", "general"}});
}

// Builds a login answer of the provider's shape. exp_date is left out entirely when undefined, so
// the "no expiry" row differs from the empty and null rows, which carry the member.
QByteArray loginAnswer(qint64 timestamp, const QString &timeNow, const QJsonValue &expDate)
{
    QJsonObject user{{"auth", 1}};
    if (!expDate.isUndefined())
        user.insert("exp_date", expDate);
    const QJsonObject server{{"timestamp_now", timestamp}, {"time_now", timeNow}};
    return QJsonDocument(QJsonObject{{"user_info", user}, {"server_info", server}})
        .toJson(QJsonDocument::Compact);
}

// Local wall-clock text for a second count. For example, localText(ts - 5400) against
// timestamp_now ts reads 90 minutes behind, which the login reader turns into an offset of 5400.
QString localText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestPlaylistSelection : public QObject {
    Q_OBJECT

private:
    TestFolders m_folders;
    DemoProviderProcess m_provider;
    DemoProviderProcess m_expiredProvider;
    // One fixture for the whole run: the state holders, stores and provider client carry over from
    // test to test.
    std::unique_ptr<AppFixture> m_app;

    // Publishes `playlists` and waits until the state holds them.
    void publish(const QList<PlayListModel> &playlists)
    {
        bounded::waitFor(m_app->playListBloc().add(UpdatePlayList{playlists}));
        const auto &held = m_app->playListBloc().state().playlists;
        QVERIFY(held.has_value());
        // The state holder must publish exactly the list given, in the same order, before the test
        // goes on.
        QCOMPARE(*held, playlists);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.start());
        QVERIFY(m_expiredProvider.start({QStringLiteral("--expired")}));
        // Only a refused base is configured, so no portal answers and the playlists come solely
        // from publish().
        m_app = std::make_unique<AppFixture>(m_folders.path("data"), QStringList{refusedBase()});
        QVERIFY(m_app->ready);
    }

    // Drops the shared fixture when the last test ends, inside the run rather than with the test
    // object.
    void cleanupTestCase() { m_app.reset(); }

    void recordsFromPortalObjects_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("type");

        // The base's final slash is not doubled when the get.php address is built from it.
        QTest::newRow("provider account, base with port and final slash")
            << QJsonObject{{"id", "7"},
                           {"url", "http://tv.example:8080/"},
                           {"playlist_name", "Home"},
                           {"playlist_type", "xc"},
                           {"username", "al"},
                           {"password", "pw"}}
            << "http://tv.example:8080/get.php?username=al&password=pw"
            << "Home"
            << "al"
            << "xc";
        // With no name the title is "Unknown", and the credentials are percent-encoded: "a b"
        // becomes a%20b and "p&q#r" becomes p%26q%23r.
        QTest::newRow("provider account, credentials that need encoding")
            << QJsonObject{{"id", "7"},
                           {"url", "http://tv.example"},
                           {"playlist_type", "xc"},
                           {"username", "a b"},
                           {"password", "p&q#r"}}
            << "http://tv.example/get.php?username=a%20b&password=p%26q%23r"
            << "Unknown"
            << "a b"
            << "xc";
        // Without a password no get.php address is built; the address stays as given.
        QTest::newRow("provider account without password keeps its address")
            << QJsonObject{{"id", "7"},
                           {"url", "http://tv.example/"},
                           {"playlist_type", "xc"},
                           {"username", "al"}}
            << "http://tv.example/"
            << "Unknown"
            << "al"
            << "xc";
        // A general playlist keeps its address exactly, trailing slash included, even though it
        // carries credentials.
        QTest::newRow("general address, empty name")
            << QJsonObject{{"id", "8"},           {"url", "http://lists.example/a.m3u/"},
                           {"playlist_name", ""}, {"playlist_type", "general"},
                           {"username", "al"},    {"password", "pw"}}
            << "http://lists.example/a.m3u/"
            << "Unknown"
            << "al"
            << "general";
        // A numeric name is read as text ("42"), a null username as "", and a missing type as "".
        QTest::newRow("members absent or null, numeric name") << QJsonObject{{"id", "9"},
                                                                             {"url", "http://x"},
                                                                             {"playlist_name", 42},
                                                                             {"username", QJsonValue()}}
                                                              << "http://x"
                                                              << "42"
                                                              << ""
                                                              << "";
    }

    void recordsFromPortalObjects()
    {
        QFETCH(QJsonObject, object);
        const auto built = PlayListModel::fromJson(object);
        QVERIFY(built);
        QTEST(built->url, "url");
        QTEST(built->title, "title");
        QTEST(built->username, "username");
        QTEST(built->playlistType, "type");
        QCOMPARE(built->id, object.value("id").toString());

        // The object sent back to the portal carries the built address under both address members.
        const QJsonObject json = built->toJson();
        // QJsonObject keeps its keys sorted, so this fixes the exact set of eight members, with no
        // extra and none missing.
        QCOMPARE(json.keys(), QStringList({"id", "origin_type", "origin_url", "password", "playlist_name",
                                           "playlist_type", "url", "username"}));
        QCOMPARE(json.value("url").toString(), built->url);
        QCOMPARE(json.value("origin_url").toString(), built->url);
        QCOMPARE(json.value("origin_type").toString(), built->playlistType);
        QCOMPARE(json.value("playlist_name").toString(), built->title);
    }

    // Rows where id or url is missing or is not a string.
    void unreadablePortalObjectsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::newRow("no url") << QJsonObject{{"id", "1"}};
        QTest::newRow("numeric url") << QJsonObject{{"id", "1"}, {"url", 5}};
        QTest::newRow("numeric id") << QJsonObject{{"id", 1}, {"url", "http://x"}};
        QTest::newRow("no id") << QJsonObject{{"url", "http://x"}};
    }

    void unreadablePortalObjectsAreRefused()
    {
        QFETCH(QJsonObject, object);
        QString error;
        // Each refusal must also fill in the error text.
        QVERIFY(!PlayListModel::fromJson(object, &error));
        QVERIFY(!error.isEmpty());
    }

    void addressesGiveProviderValues_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("streamFormat");

        const QString base = QStringLiteral("http://tv.example:8080");
        // Across these rows the format is m3u8 only where output is m3u8 or hls and no type=m3u
        // follows it; every other row gives ts, including the row with no output at all.
        QTest::newRow("query, output=ts")
            << base + "/get.php?username=al&password=pw&type=m3u_plus&output=ts" << base << "al"
            << "pw"
            << "ts";
        QTest::newRow("query, output=m3u8 last")
            << base + "/get.php?username=al&password=pw&type=m3u_plus&output=m3u8" << base << "al"
            << "pw"
            << "m3u8";
        QTest::newRow("query, output=hls last")
            << base + "/get.php?username=al&password=pw&output=hls" << base << "al"
            << "pw"
            << "m3u8";
        QTest::newRow("query, output=hls then type=m3u")
            << base + "/get.php?username=al&password=pw&output=hls&type=m3u" << base << "al"
            << "pw"
            << "ts";
        QTest::newRow("query, output=mpegts")
            << base + "/get.php?username=al&password=pw&output=mpegts" << base << "al"
            << "pw"
            << "ts";
        QTest::newRow("query, no port, no output") << "https://tv.example/get.php?password=pw&username=al"
                                                   << "https://tv.example"
                                                   << "al"
                                                   << "pw"
                                                   << "ts";
        // Key case is ignored and empty values are skipped: USERNAME=first, then username=
        // (skipped), then UserName=last gives "last", and Password=pw stands against the empty
        // password=.
        QTest::newRow("query, keys in capitals, empty value skipped, later key wins")
            << base + "/get.php?USERNAME=first&username=&Password=pw&password=&UserName=last" << base
            << "last"
            << "pw"
            << "ts";
        // Unlike the mixed-case row, the same spelling repeated keeps the first value, "one".
        QTest::newRow("query, first value of a repeated key")
            << base + "/get.php?username=one&username=two&password=pw" << base << "one"
            << "pw"
            << "ts";
        // Percent escapes are decoded and "+" becomes a space: a%26b gives "a&b" and p%2Bq+r gives
        // "p+q r".
        QTest::newRow("query, encoded credentials")
            << base + "/get.php?username=a%26b&password=p%2Bq+r" << base << "a&b"
            << "p+q r"
            << "ts";
        // The path form /playlist/<user>/<password>/... gives the same values as the query form.
        QTest::newRow("path") << base + "/playlist/al/pw/m3u_plus" << base << "al"
                              << "pw"
                              << "ts";
        QTest::newRow("path, ends after the user name") << base + "/playlist/al" << base << "al"
                                                        << ""
                                                        << "ts";
        // An address with no credentials is its own server, with both credentials empty.
        QTest::newRow("plain address") << "http://lists.example/all.m3u"
                                       << "http://lists.example/all.m3u"
                                       << ""
                                       << ""
                                       << "ts";
    }

    void addressesGiveProviderValues()
    {
        QFETCH(QString, url);
        QFETCH(QString, server);
        QFETCH(QString, username);
        QFETCH(QString, password);
        const ProviderAddress address = ProviderAddress::fromPlaylistUrl(url);
        QCOMPARE(address.server, server);
        QCOMPARE(address.username, username);
        QCOMPARE(address.password, password);
        QTEST(streamFormatOf(url), "streamFormat");

        // The player API address gives the same account back.
        const ProviderAddress again = ProviderAddress::fromPlaylistUrl(address.playerApiUrl());
        QVERIFY(address.playerApiUrl().startsWith(server + "/player_api.php?username="));
        // The round trip is checked only for rows that have both a username and a password.
        if (!username.isEmpty() && !password.isEmpty()) {
            QCOMPARE(again.username, username);
            QCOMPARE(again.password, password);
        }
    }

    void loginAnswersAreRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("expDate");
        QTest::addColumn<bool>("active");

        // Expiry values are set relative to the current time, so the active and expired rows hold
        // whenever the test runs.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 ts = 1718000000; // mid-June: no clock change near it
        // time_now reads 5400 seconds behind timestamp_now, so the offset is 5400; the expiry one
        // hour ahead keeps the account active.
        QTest::newRow("provider clock 90 minutes ahead of its wall clock")
            << loginAnswer(ts, localText(ts - 5400), QString::number(now + 3600)) << true << qint64(5400)
            << QString::number(now + 3600) << true;
        // A missing, empty or null exp_date all read as "" and leave the account active.
        QTest::newRow("no expiry") << loginAnswer(ts, localText(ts), QJsonValue(QJsonValue::Undefined))
                                   << true << qint64(0) << "" << true;
        QTest::newRow("empty expiry")
            << loginAnswer(ts, localText(ts), "") << true << qint64(0) << "" << true;
        QTest::newRow("null expiry") << loginAnswer(ts, localText(ts), QJsonValue()) << true << qint64(0)
                                     << "" << true;
        // An expiry 60 seconds in the past makes the account inactive.
        QTest::newRow("expired") << loginAnswer(ts, localText(ts), QString::number(now - 60)) << true
                                 << qint64(0) << QString::number(now - 60) << false;
        // A numeric exp_date is kept as its decimal text, so now + 60 compares equal to
        // QString::number(now + 60).
        QTest::newRow("expiry as a number") << loginAnswer(ts, localText(ts), double(now + 60)) << true
                                            << qint64(0) << QString::number(now + 60) << true;
        // Text that is no number is kept as given, but the account counts as inactive.
        QTest::newRow("expiry that is no number")
            << loginAnswer(ts, localText(ts), "never") << true << qint64(0) << "never" << false;
        // Each of these rows is refused as a whole: no server_info, time_now that is no date,
        // timestamp_now that is no number, user_info that is no object, or a body that is not
        // JSON.
        QTest::newRow("denied (no server_info)")
            << QByteArray(R"({"user_info":{"auth":0}})") << false << qint64(0) << "" << false;
        QTest::newRow("time_now not a date")
            << loginAnswer(ts, "yesterday", "") << false << qint64(0) << "" << false;
        QTest::newRow("timestamp_now not a number")
            << QByteArray(
                   R"({"user_info":{},"server_info":{"timestamp_now":"x","time_now":"2024-06-10 08:00:00"}})")
            << false << qint64(0) << "" << false;
        QTest::newRow("user_info not an object")
            << QByteArray(
                   R"({"user_info":"x","server_info":{"timestamp_now":1,"time_now":"2024-06-10 08:00:00"}})")
            << false << qint64(0) << "" << false;
        QTest::newRow("not JSON") << QByteArray("<html>login</html>") << false << qint64(0) << "" << false;
    }

    void loginAnswersAreRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        QFETCH(bool, active);
        QString error;
        const auto login = ProviderLogin::fromAnswer(body, &error);
        // Whether an answer is read must match the row; a refusal must come with an error text and
        // ends the row.
        QCOMPARE(bool(login), readable);
        if (!login) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(login->serverTimeOffset, "offset");
        QTEST(login->expDate, "expDate");
        QCOMPARE(login->isActiveAt(QDateTime::currentSecsSinceEpoch()), active);
    }

    // The selection of one playlist against the real provider: how its address is classified, the values
    // it sets and how its catalogues are loaded.
    void selectionAgainstTheProvider_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("streamFormat");
        QTest::addColumn<bool>("isM3u");
        QTest::addColumn<QString>("expiry"); // "future", "past" or "" (the user state is not told)
        // What the catalogue load asks of the provider: "api" (its player API), "m3u" (get.php), ""
        // (nothing).
        QTest::addColumn<QString>("catalogueRequests");

        const QString base = m_provider.base();
        const QString expired = m_expiredProvider.base();
        const QString dead = refusedBase().chopped(4); // without "/api"
        // A provider account that logs in loads through the player API, with an expiry in the
        // future.
        QTest::newRow("provider account") << QJsonObject{{"id", "xc"},
                                                         {"url", base + "/"},
                                                         {"playlist_type", "xc"},
                                                         {"username", "demo"},
                                                         {"password", "demo"}}
                                          << base << "demo"
                                          << "ts" << false << "future"
                                          << "api";
        // A get.php address still loads through the player API; output=m3u8 only sets the stream
        // format.
        QTest::newRow("query form, output=m3u8")
            << QJsonObject{{"id", "q"},
                           {"url", base + "/get.php?username=demo&password=demo&type=m3u_plus&output=m3u8"}}
            << base << "demo"
            << "m3u8" << false << "future"
            << "api";
        QTest::newRow("path form") << QJsonObject{{"id", "p"}, {"url", base + "/playlist/demo/demo/m3u_plus"}}
                                   << base << "demo"
                                   << "ts" << false << "future"
                                   << "api";
        // The login fails, so the catalogue comes from the get.php file, and no expiry is told
        // because no login was accepted.
        QTest::newRow("wrong password falls back to M3U")
            << QJsonObject{{"id", "w"}, {"url", base + "/get.php?username=demo&password=nope&output=hls"}}
            << base << "demo"
            << "m3u8" << true << ""
            << "m3u";
        // The login is read but the account has expired, so it falls back to M3U. Nothing is
        // counted because the requests go to the second provider, whose counters are not read.
        QTest::newRow("expired account falls back to M3U") << QJsonObject{{"id", "e"},
                                                                          {"url", expired + "/"},
                                                                          {"playlist_type", "xc"},
                                                                          {"username", "demo"},
                                                                          {"password", "demo"}}
                                                           << expired << "demo"
                                                           << "ts" << true << "past"
                                                           << "";
        // The whole address is the server. The catalogue loads as M3U, but from /lists/, so
        // neither counted key appears.
        QTest::newRow("plain address")
            << QJsonObject{{"id", "m"}, {"url", base + "/lists/all.m3u"}} << base + "/lists/all.m3u"
            << ""
            << "ts" << true << ""
            << "";
        // Nothing reaches the demo provider, and without a login the account falls back to M3U.
        QTest::newRow("dead server") << QJsonObject{{"id", "d"},
                                                    {"url", dead + "/get.php?username=a&password=b"}}
                                     << dead << "a"
                                     << "ts" << true << ""
                                     << "";
    }

    void selectionAgainstTheProvider()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, server);
        QFETCH(bool, isM3u);
        QFETCH(QString, expiry);

        QFETCH(QString, catalogueRequests);

        const PlayListModel playlist = record(object);
        // Another playlist is placed first so that the requested id, not a fall-back to the first
        // entry, is what selects this one.
        publish({general("other", m_provider.base() + "/lists/other.m3u"), playlist});
        // The fixture is shared, so its counters are cleared before each row.
        m_app->catalogueLoads.clear();
        m_app->cataloguesLoaded = 0;
        m_app->statusAtLoadEnd.clear();
        m_provider.stats(true);
        // Counts every user state published from here on; rows without a login answer must leave
        // it at zero.
        QSignalSpy userStates(&m_app->userBloc(), &UserBloc::stateChanged);

        QVERIFY(bounded::waitFor(m_app->session().select(playlist.id)));

        QCOMPARE(m_app->playListBloc().state().status, PlayListProcessStatus::SELECTED);
        QCOMPARE(m_app->playListBloc().selectedPlaylistId(), playlist.id);
        QCOMPARE(m_app->core(store_keys::recentPlaylistId), playlist.id);
        QCOMPARE(m_app->openPlaylistStore(), "mirelo-" + playlist.id);
        // The catalogue was loaded with the account the selection made.
        const ProviderAccount account = m_app->contentBloc().state().account;
        QCOMPARE(account.server(), server);
        QTEST(account.username(), "username");
        QTEST(account.streamFormat(), "streamFormat");
        // The account's player API address is the one ProviderAddress derives from the playlist's
        // own address.
        QCOMPARE(account.playerApiUrl(), ProviderAddress::fromPlaylistUrl(playlist.url).playerApiUrl());
        QCOMPARE(account.playlistUrl(), playlist.url);
        QCOMPARE(account.isM3u(), isM3u);
        // Exactly one catalogue load, of the kind the account's isM3u gives.
        QCOMPARE(m_app->catalogueLoads, QStringList{isM3u ? "m3u" : "api"});
        QTRY_COMPARE_WITH_TIMEOUT(m_app->cataloguesLoaded, 1, 30000);
        // The session tells the end once the lists are in, not when the load has only begun.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->statusAtLoadEnd, QList{ContentProcessStatus::LOADED}, 30000);
        const QJsonObject requests = m_provider.stats();
        // A get_vod_categories entry marks catalogue requests through the player API, and a
        // get.php entry marks the M3U download.
        QCOMPARE(requests.contains("get_vod_categories"), catalogueRequests == QLatin1String("api"));
        QCOMPARE(requests.contains("get.php"), catalogueRequests == QLatin1String("m3u"));

        if (expiry.isEmpty()) {
            // No login answer: no provider clock correction, and the user state is left as it was.
            QCOMPARE(account.clockOffset(), qint64(0));
            QCOMPARE(userStates.count(), 0);
            return;
        }
        QCOMPARE(account.clockOffset(), qint64(0)); // same machine, same clock
        // The user state is told asynchronously after the selection returns, hence the retrying
        // compare.
        QTRY_COMPARE(m_app->userBloc().state().status, UserProcessStatus::EXPIRE_UPDATED);
        const qint64 expireAt = m_app->userBloc().expireAt().toLongLong();
        if (expiry == QLatin1String("future"))
            QVERIFY(expireAt > QDateTime::currentSecsSinceEpoch());
        else
            QVERIFY(expireAt < QDateTime::currentSecsSinceEpoch());
    }

    void selectionChoosesThePlaylist_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("chosen");
        // A requested id that is in the list wins over the stored recent one.
        QTest::newRow("requested id") << QStringList{"a", "b", "c"} << "c"
                                      << "b"
                                      << "b";
        // With no request, the playlist used last is chosen.
        QTest::newRow("last used") << QStringList{"a", "b", "c"} << "c"
                                   << ""
                                   << "c";
        // A stored id that is no longer in the list falls back to the first playlist.
        QTest::newRow("last used is gone") << QStringList{"a", "b"} << "gone"
                                           << ""
                                           << "a";
        QTest::newRow("nothing stored") << QStringList{"a", "b"} << ""
                                        << ""
                                        << "a";
        // An unknown requested id also falls back to the first playlist, even though the stored
        // "b" is in the list.
        QTest::newRow("unknown requested id") << QStringList{"a", "b"} << "b"
                                              << "zz"
                                              << "a";
    }

    void selectionChoosesThePlaylist()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, stored);
        QFETCH(QString, requested);
        QFETCH(QString, chosen);
        QList<PlayListModel> playlists;
        for (const QString &id : ids)
            playlists.append(general(id, m_provider.base() + "/lists/" + id + ".m3u"));
        publish(playlists);
        // Seeded after publish() so that the stored recent id is the one this row names.
        m_app->storage().saveCoreData(store_keys::recentPlaylistId, stored);
        m_app->catalogueLoads.clear();
        m_app->cataloguesLoaded = 0;

        QVERIFY(bounded::waitFor(m_app->session().select(requested)));
        QCOMPARE(m_app->core(store_keys::recentPlaylistId), chosen);
        QCOMPARE(m_app->openPlaylistStore(), "mirelo-" + chosen);
        QCOMPARE(m_app->catalogueLoads, QStringList{"m3u"});
        QTRY_COMPARE_WITH_TIMEOUT(m_app->cataloguesLoaded, 1, 30000);
    }

    void selectionWithoutPlaylistsChangesNothing()
    {
        publish({});
        m_app->storage().saveCoreData(store_keys::recentPlaylistId, "a");
        m_app->catalogueLoads.clear();
        // Selecting with no playlists reports false and neither writes the recent id nor starts a
        // load.
        QVERIFY(!bounded::waitFor(m_app->session().select(QString())));
        QCOMPARE(m_app->core(store_keys::recentPlaylistId), QStringLiteral("a"));
        QVERIFY(m_app->catalogueLoads.isEmpty());
    }

    // A selection whose login is slow is overtaken by a later one: only the later one loads its catalogue,
    // the slow login's answer does not touch the values of the later selection, and the playlist shown as
    // selected stays the later one.
    void laterSelectionSupersedesASlowOne()
    {
        // This server holds every request it gets, so the slow playlist's login waits until the
        // test answers it.
        ScriptedHttpServer slow{ScriptedHttpServer::Answer{.held = true}};
        const PlayListModel slowOne = general("slow", slow.origin() + "/get.php?username=s&password=s");
        const PlayListModel fastOne =
            general("fast", m_provider.base() + "/get.php?username=demo&password=demo");
        publish({slowOne, fastOne});
        m_app->catalogueLoads.clear();
        m_app->cataloguesLoaded = 0;

        // slowResult starts true, so the check below shows that the slow selection itself reported
        // false.
        bool slowDone = false, slowResult = true;
        QCoro::connect(m_app->session().select("slow"), this, [&](bool ok) {
            slowResult = ok;
            slowDone = true;
        });
        // Waits until the slow login is actually held before starting the second selection.
        QTRY_COMPARE_WITH_TIMEOUT(slow.heldCount(), 1, 20000);
        QVERIFY(bounded::waitFor(m_app->session().select("fast")));
        QCOMPARE(m_app->catalogueLoads, QStringList{"api"});
        QTRY_COMPARE_WITH_TIMEOUT(m_app->cataloguesLoaded, 1, 30000);

        const qint64 ts = 1718000000;
        // The late answer carries a 90-minute clock offset; if it were applied, clockOffset would
        // read 5400 instead of 0.
        slow.answerHeld({.body = loginAnswer(ts, localText(ts - 5400), "")});
        QTRY_VERIFY_WITH_TIMEOUT(slowDone, 20000);
        QVERIFY(!slowResult);
        QCOMPARE(m_app->playListBloc().selectedPlaylistId(), QStringLiteral("fast"));
        QCOMPARE(m_app->catalogueLoads, QStringList{"api"});
        QCOMPARE(m_app->contentBloc().state().account.server(), m_provider.base());
        QCOMPARE(m_app->contentBloc().state().account.clockOffset(), qint64(0));
        QCOMPARE(m_app->core(store_keys::recentPlaylistId), QStringLiteral("fast"));
        QCOMPARE(m_app->openPlaylistStore(), QStringLiteral("mirelo-fast"));
    }

    // A switch from the Playlists section lasts as long as its work: it ends when the chosen playlist's
    // catalogue is in, not before and not at a fixed time.
    void switchEndsWithItsCatalogue()
    {
        // No login (404): an M3U file, held until the test answers it, or failed.
        ScriptedHttpServer lists{ScriptedHttpServer::Script([](const QByteArray &target, const QByteArray &) {
            // A 404 from the player API means no login, so the playlist loads as an M3U file.
            if (target.contains("player_api.php"))
                return ScriptedHttpServer::Answer{.status = 404};
            if (target.startsWith("/gone"))
                return ScriptedHttpServer::Answer{.status = 500, .body = "down"};
            return ScriptedHttpServer::Answer{.contentType = "audio/x-mpegurl", .held = true};
        })};
        // The only playlist is the held one, so its catalogue cannot finish before the test
        // answers.
        publish({general("held", lists.origin() + "/held.m3u")});
        bool done = false, switched = false;
        QCoro::connect(m_app->session().switchTo("held"), this, [&](bool ok) {
            switched = ok;
            done = true;
        });
        QTRY_COMPARE_WITH_TIMEOUT(lists.heldCount(), 1, 20000);
        // The playlist is shown as selected while its catalogue request is still held.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->playListBloc().selectedPlaylistId(), QStringLiteral("held"), 20000);
        QVERIFY(!done); // selected and shown, but the catalogue is still on its way
        // An M3U file with one entry, so the content state ends with exactly one channel.
        lists.answerHeld({.contentType = "audio/x-mpegurl",
                          .body = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:9/one.ts\n"});
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(switched);
        QCOMPARE(m_app->contentBloc().state().channels.size(), 1);

        // A provider that fails the file ends the switch too (its message is a toast of its own).
        publish({general("gone", lists.origin() + "/gone.m3u")});
        // The switch still ends and reports true when the provider answers with an error, leaving
        // no channels.
        QVERIFY(bounded::waitFor(m_app->session().switchTo("gone")));
        QVERIFY(m_app->contentBloc().state().channels.isEmpty());
    }

    // A provider that sends one byte now and then keeps the idle time from running out: the login's
    // deadline ends it.
    void loginHasADeadline()
    {
        // One "[" every 50 ms: never valid JSON, and never a pause long enough for the 5-second
        // idle time to run out.
        ScriptedHttpServer trickle{ScriptedHttpServer::Answer{.body = "[", .dripMs = 50}};
        m_app->provider().setLoginIdleTimeout(std::chrono::seconds(5));
        m_app->provider().setLoginDeadline(std::chrono::milliseconds(500));
        const auto login = bounded::waitFor(
            m_app->provider().login(trickle.origin() + "/player_api.php?username=u&password=p"),
            std::chrono::seconds(10));
        // waitFor allows 10 seconds, so a failure here comes from the 500 ms deadline.
        QVERIFY(std::holds_alternative<Failure>(login));
        // One request only: the login does not retry after its deadline.
        QCOMPARE(trickle.requests(), 1);
        // Set back to 30 s so that the shared provider client's later logins in this run are not
        // cut short.
        m_app->provider().setLoginIdleTimeout(std::chrono::seconds(30));
        m_app->provider().setLoginDeadline(std::chrono::seconds(30));
    }

    void playlistStatesArePublishedInOrder()
    {
        // A standalone state holder, separate from the fixture's, so its published states start
        // from INIT.
        PlayListBloc bloc;
        QSignalSpy states(&bloc, &PlayListBloc::stateChanged);
        const auto at = [&states](int i) { return states.at(i).at(0).value<PlayListState>(); };
        const QList<PlayListModel> one{general("a", "http://a")};
        const QList<PlayListModel> two{general("a", "http://a"), general("b", "http://b")};
        QCOMPARE(bloc.state(), PlayListState{});
        QCOMPARE(bloc.status(), QStringLiteral("INIT"));
        QVERIFY(bloc.playlists().isEmpty());

        // One update publishes UPDATE, with no list yet, and then UPDATED with the list.
        bounded::waitFor(bloc.add(UpdatePlayList{one}));
        QCOMPARE(states.count(), 2);
        QCOMPARE(at(0), (PlayListState{PlayListProcessStatus::UPDATE, std::nullopt, std::nullopt}));
        QCOMPARE(at(1), (PlayListState{PlayListProcessStatus::UPDATED, one, std::nullopt}));

        // Shown as selected at once; the same again publishes nothing.
        bounded::waitFor(bloc.add(SelectPlayList{"a"}));
        bounded::waitFor(bloc.add(SelectPlayList{"a"}));
        // Selecting "a" a second time publishes nothing, so the count stays at three.
        QCOMPARE(states.count(), 3);
        QCOMPARE(at(2), (PlayListState{PlayListProcessStatus::SELECTED, one, QStringLiteral("a")}));
        QCOMPARE(bloc.selectedPlaylistId(), QStringLiteral("a"));

        // Two updates in a row: the second UPDATE equals the first and is not published; each UPDATED
        // is built from the state current when its wait ends.
        auto first = bloc.add(UpdatePlayList{two});
        auto second = bloc.add(UpdatePlayList{one});
        bounded::waitFor(std::move(first));
        bounded::waitFor(std::move(second));
        QCOMPARE(states.count(), 6);
        QCOMPARE(at(3), (PlayListState{PlayListProcessStatus::UPDATE, one, QStringLiteral("a")}));
        QCOMPARE(at(4), (PlayListState{PlayListProcessStatus::UPDATED, two, QStringLiteral("a")}));
        QCOMPARE(at(5), (PlayListState{PlayListProcessStatus::UPDATED, one, QStringLiteral("a")}));

        // What the screens read: no password, no address.
        const QVariantMap shown = bloc.playlists().at(0).toMap();
        QCOMPARE(shown.value("id").toString(), QStringLiteral("a"));
        QCOMPARE(shown.value("title").toString(), QStringLiteral("a"));
        QVERIFY(!shown.contains("password") && !shown.contains("url"));
    }

    // Unlike selection, repeating the same expiry publishes again: each add gives EXPIRE_UPDATE
    // with the previous expiry, then EXPIRE_UPDATED with the new one.
    void userStatesArePublishedInOrder()
    {
        UserBloc bloc;
        QSignalSpy states(&bloc, &UserBloc::stateChanged);
        const auto at = [&states](int i) { return states.at(i).at(0).value<UserState>(); };
        QCOMPARE(bloc.status(), QStringLiteral("INIT"));

        bounded::waitFor(bloc.add(UserExpiredUpdate{"1900000000"}));
        bounded::waitFor(bloc.add(UserExpiredUpdate{"1900000000"}));
        QCOMPARE(states.count(), 4);
        QCOMPARE(at(0), (UserState{UserProcessStatus::EXPIRE_UPDATE, ""}));
        QCOMPARE(at(1), (UserState{UserProcessStatus::EXPIRE_UPDATED, "1900000000"}));
        QCOMPARE(at(2), (UserState{UserProcessStatus::EXPIRE_UPDATE, "1900000000"}));
        QCOMPARE(at(3), (UserState{UserProcessStatus::EXPIRE_UPDATED, "1900000000"}));
        QCOMPARE(bloc.expireAt(), QStringLiteral("1900000000"));
        QCOMPARE(bloc.status(), QStringLiteral("EXPIRE_UPDATED"));
    }
};

// Runs with a non-GUI application object, whose event loop drives the awaited tasks and the
// retrying compares.
QTEST_GUILESS_MAIN(TestPlaylistSelection)
#include "tst_playlist_selection.moc"
