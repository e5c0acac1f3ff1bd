/*
 * Checks that a catalogue read back from its saved copy matches the one first fetched over HTTP,
 * record for record. Each test fixes the repository's clock and stores a few likes, watches and
 * resume positions. It then serves a stored or generated playlist, or three generated player-API
 * lists, from a scripted local server and reads the catalogue twice. SHA-256 digests of every
 * record's compact JSON are compared between the two reads and against a fixed table, and the
 * request count shows the second read never reached the server.
 */
#include "catalogue_fixture.h"
#include "repositories/storage/user_marks.h"
#include "scripted_http_server.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

// A playlist or provider list, fetched and saved and then read back from its saved copy, gives every
// record field for field as the records were before they moved into column catalogues: the digests below
// were taken from the records' JSON forms with the per-record code.
namespace {
// 100000 playlist entries; the provider lists use this many movies, a fifth as many series and
// half as many live streams.
constexpr int kEntries = 100000;

// Only the player-API address is set; every other account field keeps its default.
ProviderAccount account(const QString &playerApiUrl)
{
    ProviderAccount::Fields fields;
    fields.playerApiUrl = playerApiUrl;
    return ProviderAccount(std::move(fields));
}

// Channels, movies and series episodes in every shape the parser reads: request headers after a "|" and
// in #EXTVLCOPT lines, text beyond ASCII, entries without a name or a group.
QByteArray generatedPlaylist()
{
    // The header line carries a guide address and a user agent for the whole playlist.
    QByteArray text = "#EXTM3U url-tvg=\"http://guide.example/a.xml\" http-user-agent=\"HeaderAgent/2\"\n";
    // 32 MiB is reserved up front so that appending 100000 entries does not keep reallocating.
    text.reserve(32 << 20);
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Entries cycle through ten shapes by i % 10: 0 to 3 are live channels, 4 and 5 named
        // movies with a year, 6 a movie with request headers, 7 a movie with no name, and 8 and 9
        // series episodes.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            text += "#EXTINF:-1 tvg-id=\"ch" + n + "\" tvg-name=\"Chaîne " + n +
                    " HD\" tvg-logo=\"http://l.example/" + n + ".png\" group-title=\"Groupe " +
                    QByteArray::number(i % 37) + "\",Chaîne " + n + "\nhttp://live.example/live/u/p/" + n +
                    ".ts\n";
            break;
        case 4:
        case 5:
            // The year runs from 2010 to 2024: i = 4 gives 10 + 4 = 14, so the name ends "(2014)".
            text += "#EXTINF:-1 tvg-name=\"Film " + n + " (20" + QByteArray::number(10 + i % 15) +
                    ")\" tvg-logo=\"http://c.example/m" + n + ".jpg\" group-title=\"Films " +
                    QByteArray::number(i % 23) + "\",Film " + n + "\nhttp://vod.example/movie/u/p/" + n +
                    ".mkv\n";
            break;
        case 6:
            // The referrer comes in an #EXTVLCOPT line and the user agent after the "|" of the
            // address, percent-encoded.
            text += "#EXTINF:-1 group-title=\"Über Filme\",Überfilm №" + n +
                    "\n#EXTVLCOPT:http-referrer=http://ref.example/" + n + "\nhttp://vod.example/movie/u/p/" +
                    n + ".mp4|User-Agent=Agent%20" + n + "\n";
            break;
        case 7:
            text += "#EXTINF:-1,\nhttp://vod.example/movie/u/p/" + n + ".avi\n";
            break;
        default: {
            // For i = 58: series 58 / 50 = 1, season 58 / 10 % 3 + 1 = 3, episode 8, so the name
            // is "Série 1 S03E08"; fifty consecutive indexes share a series number.
            const int series = i / 50, season = i / 10 % 3 + 1, episode = i % 10;
            text += "#EXTINF:-1 tvg-logo=\"http://c.example/s" + QByteArray::number(series) +
                    ".jpg\" group-title=\"Séries " + QByteArray::number(series % 17) + "\",Série " +
                    QByteArray::number(series) + " S0" + QByteArray::number(season) + "E0" +
                    QByteArray::number(episode) + "\nhttp://vod.example/series/u/p/" + n + ".mkv\n";
            break;
        }
        }
    }
    return text;
}

// A provider's movie or series list with the keys' usual types and a few unusual ones.
QByteArray generatedList(bool movies, int count)
{
    // Builds a JSON array of count records. Ids alternate between JSON numbers and texts (i % 3 ==
    // 0 gives a text), and every eleventh name is empty. The movie and series variants differ in
    // key names and in whether container_extension can appear.
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i)
            json += ',';
        json +=
            "{\"" + QByteArray(movies ? "stream_id" : "series_id") + "\":" + (i % 3 ? n : "\"" + n + "\"");
        json += ",\"name\":\"" + (i % 11 == 0 ? QByteArray() : "Título \\u00e9 " + n) + "\"";
        json += ",\"category_id\":\"" + QByteArray::number(i % 29) + "\"";
        json +=
            ",\"" + QByteArray(movies ? "stream_icon" : "cover") + "\":\"http://i.example/" + n + ".jpg\"";
        // A fifth of the records have no rating; odd ones give a number, such as 7.5 for i = 7,
        // and even ones the text "7".
        if (i % 5)
            json += ",\"rating\":" + (i % 2 ? QByteArray::number(i % 10) + ".5" : "\"7\"");
        if (movies && i % 7)
            json += ",\"container_extension\":\"" + QByteArray(i % 2 ? "mkv" : "mp4") + "\"";
        // added steps by an hour every 100 records: i = 250 gives 1600000000 + 2 * 3600 =
        // 1600007200.
        json += ",\"added\":\"" + QByteArray::number(1600000000 + i / 100 * 3600) + "\"";
        json += ",\"" + QByteArray(movies ? "trailer" : "youtube_trailer") + "\":\"" +
                (i % 4 ? QByteArray() : "yt" + n) + "\"}";
    }
    return json + "]";
}

// A provider's live list: guide keys, numbers and archives written as numbers, texts or null alike.
QByteArray generatedLiveList(int count)
{
    // Live records vary the value types in the fields a channel reads, in the same style as the
    // movie and series lists.
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i)
            json += ',';
        json += "{\"stream_id\":" + (i % 3 ? n : "\"" + n + "\"");
        json += ",\"name\":\"" + (i % 13 == 0 ? QByteArray() : "Chaîne \\u00e9 " + n) + "\"";
        json += ",\"category_id\":\"" + QByteArray::number(i % 31) + "\"";
        json += ",\"stream_icon\":\"http://i.example/c" + n + ".png\"";
        json += ",\"added\":\"" + QByteArray::number(1600000000 + i / 100 * 3600) + "\"";
        // epg_channel_id is left out when i % 4 == 0 and is null when i % 8 == 1, for example i =
        // 9; other records give a text id.
        if (i % 4)
            json += ",\"epg_channel_id\":" + (i % 8 == 1 ? QByteArray("null") : "\"ch" + n + ".example\"");
        if (i % 5)
            json += ",\"num\":" + (i % 2 ? n : "\"" + n + "\"");
        // Every sixth record has an archive: i = 6 and 18 write tv_archive as the number 1, i = 0
        // and 12 as the text "1", with a duration of i % 9.
        if (i % 6 == 0)
            json += ",\"tv_archive\":" + QByteArray(i % 12 ? "1" : "\"1\"") +
                    ",\"tv_archive_duration\":" + QByteArray::number(i % 9);
        if (i % 7 == 0)
            json += ",\"container_extension\":\"m3u8\"";
        json += ",\"stream_type\":\"live\"}";
    }
    return json + "]";
}

// Whether the marks reached the records: some liked, some watched, some with a resume position.
template <class List> bool marked(const List &records)
{
    // The three flags are ORed across all records, so one liked, one watched and one resumed
    // record anywhere are enough.
    bool liked = false, watched = false, progress = false;
    for (const auto &r : records) {
        const QJsonObject o = r->toJson();
        liked |= o.value(QLatin1String("liked")).toBool();
        watched |= o.value(QLatin1String("watched")).toBool();
        progress |= o.value(QLatin1String("progress")).toDouble() > 0;
    }
    return liked && watched && progress;
}

template <class List> QByteArray digest(const List &records)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &r : records) {
        // A newline after each record's JSON makes record boundaries part of the digest.
        hash.addData(QJsonDocument(r->toJson()).toJson(QJsonDocument::Compact));
        hash.addData(QByteArrayView("\n"));
    }
    // Only the first 16 hex digits, 8 bytes of the SHA-256, are kept; that is the form the table
    // holds.
    return hash.result().toHex().left(16);
}

struct Digests {
    QByteArray movies, series, channels;
    // The defaulted comparison compares all three digests, which is what QCOMPARE uses on Digests.
    bool operator==(const Digests &) const = default;
};
// QTest picks up this overload to print both values when a QCOMPARE on two Digests fails.
char *toString(const Digests &d)
{
    return QTest::toString("movies " + d.movies + " series " + d.series + " channels " + d.channels);
}

// The marks of both paths: they go onto the records as they are made.
void markSome(StorageRepository &storage)
{
    // Each movie id in the loop is both liked and watched; 14 and 5 get positions 0.25 and 0.5;
    // the series is marked watched by its name rather than by a number.
    UserMarks &marks = storage.marks();
    for (const char *id : {"4", "15", "26", "3"}) {
        marks.toggleLiked(ContentsType::movie, QString::fromLatin1(id));
        marks.markWatched(ContentsType::movie, QString::fromLatin1(id));
    }
    marks.saveProgress(ContentsType::movie, QStringLiteral("14"), 0.25);
    marks.saveProgress(ContentsType::movie, QStringLiteral("5"), 0.5);
    marks.toggleLiked(ContentsType::series, QStringLiteral("2"));
    marks.markWatched(ContentsType::series, QStringLiteral("Série 3"));
    marks.toggleLiked(ContentsType::channel, QStringLiteral("0"));
}
} // namespace

class TestCatalogueRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void m3uPlaylists_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<Digests>("expected");
        // A missing data file yields an empty playlist, which m3uPlaylists then reports with its
        // first check instead of hashing nothing.
        const auto file = [](const char *name) {
            QFile f(testDataPath(QStringLiteral("m3u/%1.m3u").arg(QLatin1String(name))));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTest::newRow("catalogue") << file("catalogue")
                                   << Digests{"519d5c63693067fa", "190e6539a5844d2a", "8e9f6284b38aac0c"};
        QTest::newRow("mixed") << file("mixed")
                               << Digests{"174b121c086fe73a", "d435a94f9fc74293", "5e1048eca7749448"};
        QTest::newRow("wild") << file("wild")
                              << Digests{"7883c0f9f05b8aad", "7d63ad52909d9bb7", "14a5d4d9b0a72e2e"};
        QTest::newRow("generated") << generatedPlaylist()
                                   << Digests{"3f7517cdfe046ea5", "9a7fc3294bd18687", "7b484aecd1479f83"};
    }
    void m3uPlaylists()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(Digests, expected);
        QVERIFY(!playlist.isEmpty());
        CatalogueFixture f;
        // A fixed clock keeps time-dependent fields, and so the digests, the same on every run.
        const QDateTime now(QDate(2025, 5, 1), QTime(12, 0));
        f.content->setClock([now] { return now; });
        markSome(*f.storage);
        ScriptedHttpServer server(
            ScriptedHttpServer::Answer{.contentType = "audio/x-mpegurl", .body = playlist});
        const QString address = server.origin() + "/get.php?username=u&password=p";

        // The first read downloads the playlist; the second, at the same address, must be served
        // from the saved copy.
        const auto fetched = bounded::waitFor(f.content->parseM3U(address));
        QVERIFY(fetched);
        const auto saved = bounded::waitFor(f.content->parseM3U(address));
        QVERIFY(saved);
        if (QByteArrayView(QTest::currentDataTag()) == "generated")
            QVERIFY(marked(saved->movies));
        QCOMPARE(server.requests(), 1); // the second came from the saved copy
        const Digests got{digest(fetched->movies), digest(fetched->series), digest(fetched->channels)};
        // Comparing the two reads before the fixed table tells a saved copy that reads back
        // differently apart from a change in the digests themselves.
        QCOMPARE((Digests{digest(saved->movies), digest(saved->series), digest(saved->channels)}), got);
        // Setting PRINT_DIGESTS prints the current digests, the values the table must hold.
        if (qEnvironmentVariableIsSet("PRINT_DIGESTS"))
            qInfo("%s", toString(got));
        QCOMPARE(got, expected);
    }

    void providerLists()
    {
        CatalogueFixture f;
        const QDateTime now(QDate(2025, 5, 1), QTime(12, 0));
        f.content->setClock([now] { return now; });
        markSome(*f.storage);
        // The movie list holds 100000 records, the series list 20000 and the live list 50000.
        const QByteArray movies = generatedList(true, kEntries), series = generatedList(false, kEntries / 5),
                         live = generatedLiveList(kEntries / 2);
        // The answer is chosen by the action named in the request target; any target without the
        // vod or live streams action gets the series list.
        ScriptedHttpServer server([&](const QByteArray &target, const QByteArray &) {
            return ScriptedHttpServer::Answer{.body = target.contains("get_vod_streams")    ? movies
                                                      : target.contains("get_live_streams") ? live
                                                                                            : series};
        });
        const ProviderAccount provider = account(server.origin() + "/player_api.php?username=u&password=p");
        const Digests fetched{
            digest(bounded::waitFor(f.content->getContents(provider, ContentsType::movie))),
            digest(bounded::waitFor(f.content->getContents(provider, ContentsType::series))),
            digest(bounded::waitFor(f.content->getChannels(provider)))};
        const Digests saved{digest(bounded::waitFor(f.content->getContents(provider, ContentsType::movie))),
                            digest(bounded::waitFor(f.content->getContents(provider, ContentsType::series))),
                            digest(bounded::waitFor(f.content->getChannels(provider)))};
        // Three requests for six reads: each list was fetched once and then read from its saved
        // copy.
        QCOMPARE(server.requests(), 3);
        QCOMPARE(saved, fetched);
        if (qEnvironmentVariableIsSet("PRINT_DIGESTS"))
            qInfo("%s", toString(fetched));
        QCOMPARE(fetched, (Digests{"429eea3094bf98e5", "468a7b339da62437", "9f47303e89ec5228"}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRoundTrip)
#include "tst_catalogue_round_trip.moc"
