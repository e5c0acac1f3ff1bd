/*
 * Starts a demo provider as a separate process with chosen command-line options and checks its
 * HTTP answers through QNetworkAccessManager. The helpers get and firstBytes do the requests: get
 * waits for a whole reply, and firstBytes takes only the head of an endless stream and then drops
 * it. The tests cover login and expiry, catalogue sizes and the programme guide, the plain world
 * playlist with its header-guarded channel, and media served with byte ranges. Each test owns its
 * own DemoProviderProcess, so none of them shares server state or a request count with another.
 */
#include "demo_provider_process.h"
#include "wait.h"

#include "repositories/content/m3u_parser.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace {
// One finished HTTP reply; status stays 0 when the reply carries no HTTP status code.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
};

// An empty range sends no Range header, so the whole body is asked for.
Answer get(const QString &url, const QByteArray &range = {})
{
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(url)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = http.get(request);
    // Blocks until the reply finishes, bounded to 20 seconds.
    bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
    // deleteLater only queues the deletion, so the reply can still be read below.
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeader("Content-Range")};
}
// The first `bytes` of an endless live stream; the connection is then dropped.
QByteArray firstBytes(const QString &url, qint64 bytes)
{
    QNetworkAccessManager http;
    QNetworkReply *reply = http.get(QNetworkRequest{QUrl(url)});
    // A stream that ends early also stops the wait, and the read then returns fewer bytes than
    // asked.
    const bool arrived =
        waitUntil([&] { return reply->bytesAvailable() >= bytes || reply->isFinished(); }, std::chrono::seconds(20));
    const QByteArray head = arrived ? reply->read(bytes) : QByteArray();
    reply->abort();
    reply->deleteLater();
    return head;
}
} // namespace

class TestDemoProvider : public QObject {
    Q_OBJECT
private slots:
    void loginAnswers()
    {
        DemoProviderProcess provider;
        // The clock offset of -3600 makes the server report a time one hour behind this machine.
        QVERIFY(provider.start({"--user", "u1", "--password", "p1", "--clock-offset", "-3600"}));
        const QJsonObject login =
            QJsonDocument::fromJson(get(provider.playerApiUrl("u1", "p1")).body).object();
        const QJsonObject server = login.value("server_info").toObject();
        const qint64 serverNow = server.value("timestamp_now").toInteger();
        // Allows 60 seconds of slack between this clock and the server's shifted clock.
        QVERIFY(qAbs(serverNow - (QDateTime::currentSecsSinceEpoch() - 3600)) < 60);
        QVERIFY(login.value("user_info").toObject().value("exp_date").toString().toLongLong() > serverNow);

        const QJsonObject refused =
            QJsonDocument::fromJson(get(provider.playerApiUrl("u1", "wrong")).body).object();
        QVERIFY(!refused.contains("server_info"));
        // The playlist endpoint refuses wrong credentials with status 401, while player_api
        // answers with an object that lacks server_info.
        QCOMPARE(get(provider.base() + "/get.php?username=u1&password=wrong").status, 401);

        // A second, separate provider started with --expired and the default credentials that
        // playerApiUrl() uses when given no arguments.
        DemoProviderProcess expired;
        QVERIFY(expired.start({"--expired"}));
        const QJsonObject old = QJsonDocument::fromJson(get(expired.playerApiUrl()).body).object();
        QVERIFY(old.value("user_info").toObject().value("exp_date").toString().toLongLong() <
                QDateTime::currentSecsSinceEpoch());
    }

    void catalogueSizesAndGuide()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start(
            {"--movies", "7", "--series", "3", "--seasons", "2", "--episodes", "5", "--channels", "4"}));
        // Builds the player_api address for one action and reads the answer as a JSON array.
        auto list = [&](const char *action) {
            return QJsonDocument::fromJson(get(provider.playerApiUrl() + "&action=" + action).body).array();
        };
        QCOMPARE(list("get_vod_streams").size(), 7);
        QCOMPARE(list("get_series").size(), 3);
        QCOMPARE(list("get_live_streams").size(), 4);
        const QJsonObject info =
            QJsonDocument::fromJson(get(provider.playerApiUrl() + "&action=get_series_info&series_id=2").body)
                .object();
        QCOMPARE(info.value("seasons").toArray().size(), 2);
        // Episodes are keyed by season number as a string, so "2" is the second season.
        QCOMPARE(info.value("episodes").toObject().value("2").toArray().size(), 5);
        const QJsonArray guide =
            QJsonDocument::fromJson(
                get(provider.playerApiUrl() + "&action=get_simple_data_table&stream_id=1").body)
                .object()
                .value("epg_listings")
                .toArray();
        QCOMPARE(guide.size(), 72); // yesterday, today and tomorrow, hour by hour
        // Guide titles arrive base64-encoded.
        QCOMPARE(QByteArray::fromBase64(guide[0].toObject().value("title").toString().toLatin1()).left(10),
                 QByteArray("Programme "));
        // Five player_api calls were made on this provider: three lists, one series info and one
        // guide table.
        QCOMPARE(provider.stats().value("player_api").toInt(), 5);

        const QByteArray m3u =
            get(provider.base() + "/get.php?username=demo&password=demo&type=m3u_plus&output=ts").body;
        // One entry per channel, movie and episode: 4 + 7 + 3 series × 2 seasons × 5 episodes =
        // 45.
        QCOMPARE(m3u.count("#EXTINF:-1 "), 4 + 7 + 3 * 2 * 5);
        QCOMPARE(get(provider.base() + "/movie/demo/demo/1000.mp4").status, 404); // no media folder
    }

    // The plain playlist file reads as public lists are written, and its guarded channel answers only the
    // request headers its entry names.
    void worldPlaylist()
    {
        DemoProviderProcess provider;
        // Unlike the previous test, this provider serves the media folder, which holds the world
        // playlist.
        QVERIFY(provider.start({"--media", qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
        const Answer file = get(provider.base() + "/playlists/world.m3u");
        QCOMPARE(file.status, 200);
        // The world file carries no tvg-name attribute.
        QVERIFY(!file.body.contains("tvg-name"));
        const M3uCatalogue c = M3uParser::parse(file.body);
        // Both the plain and the gzip guide addresses are read from the header.
        QCOMPARE(c.guideAddresses, QStringList({provider.base() + "/epg/world.xml", provider.base() + "/epg/world.xml.gz"}));
        QStringList titles;
        for (const ChannelRef &channel : c.channels)
            titles << channel->number() + " " + channel->title() + " @" + channel->categoryId();
        QCOMPARE(titles, QStringList({"1 Harbor News @World News", "2 Summit TV @World Culture",
                                      "3 Delta Live @World News", "4 Meadow Channel @World Culture",
                                      "5 Guarded Sport @World Sport", "6 Harbour Camera @World Sport",
                                      "7 Locked Premium @World Sport"}));
        QVERIFY(c.movies.isEmpty());
        // Index 3 is the fourth channel, which sets only a user agent.
        QCOMPARE(c.channels[3]->m3uUrl(), provider.base() + "/world/4.ts");
        QCOMPARE(c.channels[3]->headers().userAgent(), QString("Mozilla/5.0 (X11)"));
        const ChannelRef guarded = c.channels[4];
        QCOMPARE(guarded->headers().userAgent(), QString("WorldTV-Player/2.1"));
        QCOMPARE(guarded->headers().referrer(), provider.base() + "/world/");
        // Index 6, the seventh channel, is marked as needing a licence.
        QVERIFY(c.channels[6]->needsLicence());

        // Without the named headers, the guarded channel refuses with 403.
        QCOMPARE(get(guarded->m3uUrl()).status, 403);
        QNetworkAccessManager http;
        QNetworkRequest request{QUrl(guarded->m3uUrl())};
        request.setRawHeader("User-Agent", guarded->headers().userAgent().toUtf8());
        request.setRawHeader("Referer", guarded->headers().referrer().toUtf8());
        QNetworkReply *reply = http.get(request);
        // 188 bytes is one MPEG-TS packet, enough to check the stream has started.
        QVERIFY(waitUntil([&] { return reply->bytesAvailable() >= 188 || reply->isFinished(); },
                          std::chrono::seconds(20)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->read(1), QByteArray("G")); // an MPEG-TS packet
        reply->abort();
        reply->deleteLater();
    }

    void mediaWithRanges()
    {
        const QString media = qEnvironmentVariable("MIRELO_MEDIA_DIR");
        // The media files come from a separate build target, so the test is skipped when they are
        // absent.
        if (!QFile::exists(media + "/movie.mp4"))
            QSKIP("no media made (the demo-media target)");
        DemoProviderProcess provider;
        QVERIFY(provider.start({"--media", media}));
        QFile movie(media + "/movie.mp4");
        QVERIFY(movie.open(QIODevice::ReadOnly));
        const QByteArray bytes = movie.readAll();
        // A Range request of 100 bytes has to return exactly bytes 100 to 199 of the file with
        // status 206.
        const Answer part = get(provider.base() + "/movie/demo/demo/1000.mp4", "bytes=100-199");
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, bytes.mid(100, 100));
        QCOMPARE(part.contentRange, "bytes 100-199/" + QByteArray::number(bytes.size()));
        // Without a Range header, an episode address returns the whole file.
        QCOMPARE(get(provider.base() + "/series/demo/demo/1010101.mp4").body.size(), bytes.size());
        // A wrong password on a media path gives 403.
        QCOMPARE(get(provider.base() + "/movie/demo/nope/1000.mp4").status, 403);
        // The live stream never ends, so only its first 100,000 bytes are taken.
        QCOMPARE(firstBytes(provider.base() + "/live/demo/demo/1.ts", 100000).size(), 100000);
        const QByteArray hls = get(provider.base() + "/live/demo/demo/1.m3u8").body;
        QVERIFY(hls.startsWith("#EXTM3U"));
        const QByteArray segment = hls.mid(hls.indexOf("http://")).split('\n').first();
        QCOMPARE(get(QString::fromLatin1(segment)).status, 200);
        QCOMPARE(get(provider.base() +
                     "/streaming/"
                     "timeshift.php?username=demo&password=demo&stream=1&start=2024-01-01:10-00&duration=60")
                     .status,
                 200);
        QCOMPARE(get(provider.base() + "/images/logo.png?id=3").status, 200);
    }
};

QTEST_GUILESS_MAIN(TestDemoProvider)
#include "tst_demo_provider.moc"
