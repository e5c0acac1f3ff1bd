/*
 * Starts the provider simulator, then fetches its playlists, JSON API answers and recordings with
 * a blocking HTTP helper. It runs the real guide import into SQLite files kept in the test's
 * folders. Each test builds import requests whose window runs from two days before now to seven
 * days after. It then checks the stored guide against the playlist, the plain and gzip sources,
 * the short guide, or the recording addresses built from playlist attributes.
 */
#include "demo_provider_process.h"
#include "repositories/content/m3u_parser.h"
#include "repositories/guide/guide_channels.h"
#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_import_job.h"
#include "repositories/guide/guide_recording.h"
#include "test_folders.h"
#include "wait.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

// The simulator's XMLTV guides, read by the real import: plain and gzip agree, every channel of its playlist
// gets a guide (one only by its name), and the account's guide says what its short guide says.
class TestGuideSimulator : public QObject {
    Q_OBJECT

    DemoProviderProcess m_provider;
    TestFolders m_folders;

    // Waits up to 20 s for the reply and returns its body. A failed or unfinished request gives
    // back whatever was read, which the tests treat as empty.
    QByteArray get(const QString &address)
    {
        QNetworkAccessManager http;
        QNetworkReply *reply = http.get(QNetworkRequest(QUrl(address)));
        bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
        reply->deleteLater();
        return reply->readAll();
    }
    // The sources are HTTP addresses, so local files stay disallowed. The 20 s deadline bounds
    // each import.
    GuideImportRequest request(const QString &name, const QString &source, QList<GuideChannel> channels)
    {
        GuideImportRequest r;
        r.databasePath = m_folders.path(name);
        r.sources = {source};
        r.channels = std::move(channels);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        r.window = {now - 2 * 86400, now + 7 * 86400};
        r.limits.deadline = std::chrono::seconds(20);
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.start({QStringLiteral("--zone-offset"), QStringLiteral("5400"), QStringLiteral("--media"),
                                  qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
    }

    void worldGuidePlainAndGzip()
    {
        const M3uCatalogue playlist =
            M3uParser::parse(get(m_provider.base() + QStringLiteral("/playlists/world.m3u")));
        QVERIFY(!playlist.guideAddresses.isEmpty());
        const QList<GuideChannel> channels = guideChannelsOf(playlist.channels, 0);
        const GuideImportOutcome plain =
            runGuideImport(request("plain.sqlite", playlist.guideAddresses.first(), channels));
        const GuideImportOutcome packed = runGuideImport(
            request("packed.sqlite", playlist.guideAddresses.first() + QStringLiteral(".gz"), channels));
        QVERIFY2(plain.status == GuideImportOutcome::Status::Imported, qPrintable(plain.error));
        QVERIFY2(packed.status == GuideImportOutcome::Status::Imported, qPrintable(packed.error));
        // Every channel of the playlist must match, including the one found only by its name.
        QCOMPARE(plain.channelsMatched, int(playlist.channels.size()));
        QCOMPARE(packed.programmesKept, plain.programmesKept);
        // The same programmes are kept from both sources, and the gzip download must be smaller.
        QVERIFY(packed.inputBytes < plain.inputBytes);

        const auto db = GuideDatabase::open(m_folders.path("packed.sqlite"));
        for (const ChannelRef &channel : playlist.channels) {
            // Each channel needs both a programme on air and a next one at the current time.
            const GuideNowNext nn = db->nowNext(channel->id(), QDateTime::currentSecsSinceEpoch());
            QVERIFY2(nn.now && nn.next, qPrintable(channel->title()));
        }
    }

    void accountGuideAgreesWithTheShortGuide()
    {
        QList<GuideChannel> channels;
        // A stream id may arrive as a JSON number, so it is read through QVariant to get its text.
        const QJsonArray streams = QJsonDocument::fromJson(get(m_provider.playerApiUrl() +
                                                               QStringLiteral("&action=get_live_streams")))
                                       .array();
        for (const QJsonValue &v : streams) {
            const QJsonObject s = v.toObject();
            channels.append({s.value("stream_id").toVariant().toString(),
                             s.value("epg_channel_id").toString(), s.value("name").toString(), 0});
        }
        const GuideImportOutcome outcome = runGuideImport(
            request("account.sqlite",
                    m_provider.base() + QStringLiteral("/xmltv.php?username=demo&password=demo"), channels));
        QVERIFY2(outcome.status == GuideImportOutcome::Status::Imported, qPrintable(outcome.error));
        QVERIFY(outcome.channelsMatched > 0);

        const auto db = GuideDatabase::open(m_folders.path("account.sqlite"));
        const QJsonArray shortGuide =
            QJsonDocument::fromJson(
                get(m_provider.playerApiUrl() + QStringLiteral("&action=get_short_epg&stream_id=2&limit=2")))
                .object()
                .value("epg_listings")
                .toArray();
        // limit=2 asks for the programme on air and the one after it.
        QCOMPARE(shortGuide.size(), 2);
        const QJsonObject onAir = shortGuide.first().toObject();
        const GuideNowNext nn =
            db->nowNext(QStringLiteral("2"), onAir.value("start_timestamp").toString().toLongLong() + 1);
        QVERIFY(nn.now);
        QCOMPARE(nn.now->start, onAir.value("start_timestamp").toString().toLongLong());
        QCOMPARE(nn.now->stop, onAir.value("stop_timestamp").toString().toLongLong());
        // The short guide sends titles as base64, which is decoded as UTF-8 before comparing.
        QCOMPARE(nn.now->title,
                 QString::fromUtf8(QByteArray::fromBase64(onAir.value("title").toString().toLatin1())));

        // A wrong password must get an empty body.
        QVERIFY(get(m_provider.base() + QStringLiteral("/xmltv.php?username=demo&password=wrong")).isEmpty());
    }

    // The plain playlist's recordings in their three shapes: the address each entry's attributes make is
    // answered with a recording, counted under the start it names; the other channels keep none.
    void worldRecordingsInEveryShape()
    {
        const M3uCatalogue playlist =
            M3uParser::parse(get(m_provider.base() + QStringLiteral("/playlists/world.m3u")));
        QCOMPARE(playlist.guideAddresses, QStringList({m_provider.base() + QStringLiteral("/epg/world.xml"),
                                                       m_provider.base() + QStringLiteral("/epg/world.xml.gz")}));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // This is two hours before the last full hour. For example, 10:25 becomes 10:00 and then
        // 08:00.
        const qint64 start = now - now % 3600 - 2 * 3600;
        // By playlist position: the shape, and the stream the simulator counts the recording under.
        const QHash<int, std::pair<QString, int>> shapes{{0, {QStringLiteral("/world/archive/1.ts?start="), 1}},
                                                         {1, {QStringLiteral("/world/2/timeshift_abs-"), 2}},
                                                         {3, {QStringLiteral("/world/4.ts?utc="), 4}}};
        // The counts checked below must start from this call, since each is expected to be exactly
        // 1.
        m_provider.stats(true);
        for (int i = 0; i < playlist.channels.size(); ++i) {
            // Only playlist positions 0, 1 and 3 build an address. Every other channel must yield
            // none.
            const std::optional<QString> address = guide_recording::address(
                ProviderAccount::m3u({}), *playlist.channels[i], start, start + 3600, now);
            QCOMPARE(address.has_value(), shapes.contains(i));
            if (!address)
                continue;
            // Each address must begin with the simulator's base, the shape's path and the start in
            // seconds.
            QVERIFY2(address->startsWith(m_provider.base() + shapes[i].first + QString::number(start)),
                     qPrintable(*address));
            const QByteArray recording = get(*address);
            // The body must be longer than one 188-byte transport-stream packet, and its first
            // byte must be the 'G' sync byte.
            QVERIFY(recording.size() > 188);
            QCOMPARE(recording.at(0), 'G'); // an MPEG-TS packet
            // The simulator counts the request under the stream and the start the address named.
            QCOMPARE(m_provider.stats().value(QStringLiteral("world/catchup/%1/%2").arg(shapes[i].second).arg(start))
                         .toInt(),
                     1);
        }
        // Outside the archive (Summit TV keeps two days) there is nothing to ask for.
        QVERIFY(!guide_recording::address(ProviderAccount::m3u({}), *playlist.channels[1], start - 3 * 86400,
                                          start - 3 * 86400 + 3600, now));
    }
};

QTEST_GUILESS_MAIN(TestGuideSimulator)
#include "tst_guide_simulator.moc"
