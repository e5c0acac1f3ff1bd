#include "repositories/content/m3u_parser.h"
#include "test_folders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {
// One playlist entry: marker line with the given attributes, then the address.
QByteArray entry(const QByteArray &attributes, const QByteArray &address)
{
    return "#EXTINF:-1 " + attributes + ",display\n" + address + "\n";
}
M3uCatalogue parse(const QByteArray &text, const M3uUserLists &lists = {})
{
    return M3uParser::parse(text, lists);
}
} // namespace

class TestM3uParser : public QObject {
    Q_OBJECT
private slots:
    void classifiesByAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("kind");
        QTest::newRow("live") << QByteArray("http://h/u/p/1.ts") << "channel";
        QTest::newRow("movie path") << QByteArray("http://h/movie/u/p/1.mp4") << "movie";
        QTest::newRow("vod") << QByteArray("http://h/vod/1.mp4") << "movie";
        QTest::newRow("=movie") << QByteArray("http://h/get?type=movie&id=1") << "movie";
        QTest::newRow("series") << QByteArray("http://h/series/u/p/1.mp4") << "series";
        QTest::newRow("https live") << QByteArray("https://h/u/p/1.ts") << "channel";
        QTest::newRow("not http") << QByteArray("rtmp://h/live/1") << "none";
        QTest::newRow("empty") << QByteArray("") << "none";
    }
    void classifiesByAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, kind);
        const auto c = parse("#EXTM3U\n" + entry("tvg-name=\"Show S02 E05\" group-title=\"Info\"", address));
        QCOMPARE(c.channels.size(), kind == "channel" ? 1 : 0);
        QCOMPARE(c.movies.size(), kind == "movie" ? 1 : 0);
        QCOMPARE(c.series.size(), kind == "series" ? 1 : 0);
    }

    void liveChannel()
    {
        const auto c = parse(
            "#EXTM3U\n" + entry("tvg-name=\"X\" group-title=\"A\"", "http://h/1.ts") +
            entry("tvg-name=\"News\" tvg-logo=\"http://i/n.png\" group-title=\"Info\"", "http://h/2.ts"));
        QCOMPARE(c.channels.size(), 2);
        const auto &news = c.channels[1];
        QCOMPARE(news->id, QString("1"));
        QCOMPARE(news->title, QString("News"));
        QCOMPARE(news->icon, QString("http://i/n.png"));
        QCOMPARE(news->categoryId, QString("Info"));
        QCOMPARE(news->extension, QString("ts"));
        QCOMPARE(news->m3uUrl, QString("http://h/2.ts"));
        QStringList ids;
        for (const auto &cat : c.channelCategories)
            ids << cat->id + "=" + cat->title;
        QCOMPARE(ids,
                 QStringList({"recent=Recently Viewed Live TV", "favorites=Favorites", "A=A", "Info=Info"}));
        QVERIFY(c.movieCategories.isEmpty());
    }

    void seriesEpisode()
    {
        const auto c =
            parse(entry("tvg-name=\"Show S02 E05\" tvg-logo=\"http://i/e.jpg\" group-title=\"Drama, EN\"",
                        "http://h/series/u/p/9.mp4"));
        QCOMPARE(c.series.size(), 1);
        const auto &show = c.series[0];
        QCOMPARE(show->id, QString("Show"));
        QCOMPARE(show->title, QString("Show "));
        QCOMPARE(show->categoryId, QString("Drama"));
        QCOMPARE(show->icon, QString());
        QCOMPARE(show->seasons->size(), 1);
        QCOMPARE(show->seasons->at(0)->number, QString("2"));
        QCOMPARE(show->seasons->at(0)->title, QString("Season 2"));
        const auto &ep = show->episods->at(0);
        QCOMPARE(ep->id, QString("0"));
        QCOMPARE(ep->seriesId, QString("Show"));
        QCOMPARE(ep->season, QString("2"));
        QCOMPARE(ep->extension, QString("mp4"));
        QCOMPARE(ep->icon, QString("http://i/e.jpg"));
        QCOMPARE(c.seriesCategories[0]->title, QString("Recently Viewed Series"));
        QCOMPARE(c.seriesCategories[2]->id, QString("Drama"));
    }

    void groupingOfSeriesRuns()
    {
        auto ep = [](const char *name) {
            return entry(QByteArray("tvg-name=\"") + name + "\" group-title=\"S\"", "http://h/series/x.mp4");
        };
        // One run with two seasons (S09 and S10 are separate), a movie between its episodes.
        auto c = parse(ep("My-Show S09 E01") + entry("tvg-name=\"M\"", "http://h/movie/1.mp4") +
                       ep("My-Show S09 E02") + ep("My-Show S10 E01"));
        QCOMPARE(c.series.size(), 1);
        QCOMPARE(c.series[0]->id, QString("MyShow"));
        QCOMPARE(c.series[0]->episods->size(), 3);
        QCOMPARE(c.series[0]->seasons->size(), 2);
        QCOMPARE(c.series[0]->seasons->at(1)->number, QString("10"));

        c = parse(ep("A S01 E01") + ep("B S00 E01") + ep("A S01 E02"));
        QStringList ids;
        for (const auto &s : c.series)
            ids << s->id + ":" + QString::number(s->episods->size());
        QCOMPARE(ids, QStringList({"A:1", "B:1", "A:1"}));
        QCOMPARE(c.series[1]->seasons->at(0)->number, QString("0"));
    }

    void categoriesAndAttributes()
    {
        const auto c = parse(entry("tvg-name=\"L\" group-title=\"Sport, HD\"", "http://h/1.ts") +
                             entry("tvg-name=\"M\" group-title=\"Sport, HD\"", "http://h/movie/1.mp4") +
                             entry("tvg-name=\"N\" group-title=\"\"", "http://h/movie/2.mp4") +
                             entry("tvg-logo=\"x\"", "http://h/3.ts"));
        QCOMPARE(c.channels[0]->categoryId, QString("Sport"));
        QCOMPARE(c.movies[0]->categoryId, QString("Sport, HD"));
        QCOMPARE(c.movies[1]->categoryId, QString("Uncategorized"));
        QCOMPARE(c.channels[1]->title, QString("Unknown"));
        QCOMPARE(c.channels[1]->categoryId, QString("Uncategorized"));
        QCOMPARE(c.movieCategories[0]->id, QString("continue-watching"));
        QCOMPARE(c.movieCategories[0]->title, QString("Continue Watching Movies"));
        QCOMPARE(c.movieCategories[1]->id, QString("favorites"));
        QCOMPARE(c.movieCategories.size(), 4); // no "all" in M3U catalogues
        const auto &m = c.movies[0];
        QCOMPARE(m->rating, QString("0.0"));
        QCOMPARE(m->extension, QString());
        QCOMPARE(m->addedAt, QString("0"));
    }

    void markersAndMalformedEntries()
    {
        QByteArray text = "#EXTM3U\n" + entry("tvg-name=\"A\"", "http://h/1.ts") +
                          "#EXTINF:0 tvg-name=\"B\",B\nhttp://h/2.ts\n" // not an entry: belongs to A
                          + "#EXTINF:120 tvg-name=\"C\",C\nhttp://h/3.ts\n" +
                          "#EXTINF:-1 tvg-name=\"D\",D\n#EXTGRP:x\nhttp://h/4.ts\n" // second line no address
                          + "#EXTINF:-1 tvg-name=\"E\",E"                           // no second line
                          + entry("tvg-name=\"F no marker\"", "http://h/series/5.mp4") +
                          entry("tvg-name=\"G\"", "http://h/6.ts");
        const auto c = parse(text);
        QStringList titles;
        for (const auto &ch : c.channels)
            titles << ch->title + "@" + ch->id;
        QCOMPARE(titles, QStringList({"A@0", "G@4"}));
        QCOMPARE(c.diagnostics.size(), 2);
        QVERIFY(c.diagnostics[0].startsWith("parsing m3u error 2, "));
        QVERIFY(c.diagnostics[1].startsWith("parsing m3u error 3, "));
        QVERIFY(c.series.isEmpty());
    }

    void windowsLineEnds()
    {
        const auto c = parse("#EXTM3U\r\n#EXTINF:-1 tvg-name=\"A\" group-title=\"G\",A\r\nhttp://h/1.ts\r\n"
                             "#EXTINF:-1 tvg-name=\"Show S01 E01\",x\r\nhttp://h/series/2.mp4\r\n");
        QCOMPARE(c.channels[0]->m3uUrl, QString("http://h/1.ts"));
        QCOMPARE(c.series[0]->episods->at(0)->m3uUrl, QString("http://h/series/2.mp4"));
    }

    // Every kind of line end separates lines, and none is left in a name or an address.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR alone") << QByteArray("\r");
        QTest::newRow("LF CR") << QByteArray("\n\r");
    }

    void lineEnds()
    {
        QFETCH(QByteArray, end);
        const QByteArray text = "#EXTM3U" + end + "#EXTINF:-1 tvg-name=\"A\" group-title=\"G\",A" + end +
                                "http://h/1.ts" + end + "#EXTINF:-1 tvg-name=\"Show S01 E01\",x" + end +
                                "http://h/series/2.mp4" + end;
        const auto c = parse(text);
        QCOMPARE(c.channels.size(), 1);
        QCOMPARE(c.channels[0]->title, QString("A"));
        QCOMPARE(c.channels[0]->categoryId, QString("G"));
        QCOMPARE(c.channels[0]->m3uUrl, QString("http://h/1.ts"));
        QCOMPARE(c.series.size(), 1);
        QCOMPARE(c.series[0]->episods->at(0)->m3uUrl, QString("http://h/series/2.mp4"));
        QVERIFY(c.diagnostics.isEmpty());
    }

    void withoutTvgAttributesNothing()
    {
        const auto c = parse("#EXTM3U\n#EXTINF:-1,A\nhttp://h/1.ts\n");
        QVERIFY(c.channels.isEmpty() && c.channelCategories.isEmpty());
    }

    void userListsFollowPositions()
    {
        M3uUserLists lists;
        lists.favoriteChannels = {"1"};
        lists.watchedMovies = {"0"};
        lists.favoriteSeries = {"Show"};
        lists.watchedEpisods = {"Show-2"};
        lists.continueMovies = {"9-0.90", "0-0.25", "0-0.50"};
        lists.continueEpisods = {"Show:2-0.42"};
        auto text = entry("tvg-name=\"M\"", "http://h/movie/1.mp4") +
                    entry("tvg-name=\"C\"", "http://h/2.ts") +
                    entry("tvg-name=\"Show S01 E01\"", "http://h/series/3.mp4");
        auto c = parse(text, lists);
        QVERIFY(c.movies[0]->watched);
        QCOMPARE(c.movies[0]->progress, 0.25);
        QVERIFY(c.channels[0]->liked);
        QVERIFY(c.series[0]->liked);
        QVERIFY(c.series[0]->episods->at(0)->watched);
        QCOMPARE(c.series[0]->episods->at(0)->progress, 0.42);
        // One entry more at the top shifts every position, and the marks with them.
        c = parse(entry("tvg-name=\"Top\"", "http://h/0.ts") + text, lists);
        QVERIFY(!c.movies[0]->watched);
        QCOMPARE(c.channels[1]->id, QString("2"));
        QVERIFY(!c.channels[1]->liked);
    }

    void cliPrintsRecords()
    {
        QProcess cli;
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", testDataPath("m3u/mixed.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject out = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(out.keys(), QStringList({"channel_categories", "channels", "movie_categories", "movies",
                                          "series", "series_categories"}));
        QCOMPARE(out["movies"].toArray()[0].toObject()["title"].toString(), QString("Big Film"));
        QCOMPARE(out["movies"].toArray()[0].toObject()["categoryId"].toString(), QString("Action, HD"));
        const QJsonObject show = out["series"].toArray()[0].toObject();
        QCOMPARE(show["episods"].toArray().size(), 3);
        QCOMPARE(show["seasons"].toArray().size(), 2);
        QCOMPARE(show["episods"].toArray()[2].toObject()["m3uUrl"].toString(),
                 QString("https://provider.example/series/demo/demo/5.mp4"));
        QVERIFY(cli.readAllStandardError().contains("parsing m3u error 5, "));

        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--summary", testDataPath("m3u/mixed.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        const QJsonObject summary = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(summary["channels"].toInt(), 1);
        QCOMPARE(summary["series"].toInt(), 1);
        QCOMPARE(summary["movie_categories"].toInt(), 3);

        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "/nonexistent.m3u"});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
    }

    // The output is written piece by piece; it is still exactly the one document of the six lists.
    void cliOutputIsTheWholeDocument()
    {
        QProcess cli;
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", testDataPath("m3u/mixed.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        QFile file(testDataPath("m3u/mixed.m3u"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const M3uCatalogue c = M3uParser::parse(file.readAll());
        const auto array = [](const auto &records) {
            QJsonArray out;
            for (const auto &r : records)
                out.append(r->toJson());
            return out;
        };
        const QJsonObject expected{{"movie_categories", array(c.movieCategories)},
                                   {"series_categories", array(c.seriesCategories)},
                                   {"channel_categories", array(c.channelCategories)},
                                   {"movies", array(c.movies)},
                                   {"series", array(c.series)},
                                   {"channels", array(c.channels)}};
        QCOMPARE(cli.readAllStandardOutput(), QJsonDocument(expected).toJson(QJsonDocument::Compact) + "\n");
    }

    // Only a regular file of at most 2 GiB is read: a FIFO, a device or a folder gets a clear error at
    // once, instead of a wait for ever or a read without end.
    void cliReadsRegularFilesOnly()
    {
        TestFolders folders;
        const QString fifo = folders.path("fifo.m3u");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString huge = folders.path("huge.m3u");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize((qint64(2) << 30) + 1)); // sparse: takes no room
        }
        const QList<QPair<QString, QByteArray>> cases = {{fifo, "not a regular file"},
                                                         {"/dev/zero", "not a regular file"},
                                                         {folders.path(""), "not a regular file"},
                                                         {huge, "larger than 2 GiB"}};
        for (const auto &[path, message] : cases) {
            QProcess cli;
            cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--summary", path});
            QVERIFY2(cli.waitForFinished(10000), qPrintable(path));
            QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
            QCOMPARE(cli.exitCode(), 1);
            QVERIFY2(cli.readAllStandardError().contains(message), qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3u_parser.moc"
