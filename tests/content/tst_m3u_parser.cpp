/*
 * Checks the M3U playlist parser, its UTF-8 repairing reader and the command-line tool that wraps
 * them. Small helpers build one-entry playlists, parse text or a data file, and flatten a whole
 * catalogue into compact JSON, so that two parses can be compared byte for byte. Each slot ending
 * in _data adds rows, and QTest runs the slot of the same name once per row. Many checks rely on
 * ids being the position of each "#EXTINF:-1" marker, counted from zero, and on user lists that
 * are keyed by those ids. The command-line checks start the binary with QProcess, wait with a
 * timeout, then check the exit code, the JSON on standard output and the messages on standard
 * error.
 */
#include "repositories/content/m3u_parser.h"
#include "repositories/content/utf8_repair.h"
#include "test_folders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <tuple>

#include <sys/stat.h>

namespace {
// One playlist entry: marker line with the given attributes, then the address.
QByteArray entry(const QByteArray &attributes, const QByteArray &address)
{
    // The "-1" duration is what the parser takes as an entry marker; the "display" after the comma
    // is the name the parser falls back on when tvg-name is missing or empty.
    return "#EXTINF:-1 " + attributes + ",display\n" + address + "\n";
}
// Empty user lists by default, so no record comes out liked, watched or with progress unless a
// check passes its own lists.
M3uCatalogue parse(const QByteArray &text, const M3uUserLists &lists = {})
{
    return M3uParser::parse(text, lists);
}
M3uCatalogue parseFile(const QString &relative)
{
    QFile file(testDataPath(relative));
    // qFatal ends the whole run instead of failing one check, because every check that reads these
    // files would give meaningless results without them.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(relative));
    // Reads the whole file at once, unlike the piecewise reader overload used further down.
    return M3uParser::parse(file.readAll());
}
// Every field of every record, the header's values and the diagnostics, in one text.
QByteArray dump(const M3uCatalogue &c)
{
    // Generic over any list of pointer-like records with toJson, so one lambda serves categories,
    // movies, series and channels.
    const auto array = [](const auto &records) {
        QJsonArray out;
        for (const auto &r : records)
            out.append(r->toJson());
        return out;
    };
    QJsonObject header;
    // addTo writes the header's options into the object passed in, which starts empty.
    c.headerOptions.addTo(header);
    const QJsonObject all{{"guide_addresses", QJsonArray::fromStringList(c.guideAddresses)},
                          {"header_options", header},
                          {"movie_categories", array(c.movieCategories)},
                          {"series_categories", array(c.seriesCategories)},
                          {"channel_categories", array(c.channelCategories)},
                          {"movies", array(c.movies)},
                          {"series", array(c.series)},
                          {"channels", array(c.channels)},
                          {"diagnostics", QJsonArray::fromStringList(c.diagnostics)},
                          {"skipped", c.skippedEntries}};
    // QJsonObject keeps its keys sorted, so the order of the initializer does not matter and the
    // compact text is deterministic.
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}
} // namespace

class TestM3uParser : public QObject {
    Q_OBJECT
private slots:
    // Every row uses the same name, so only the address decides the kind; "none" means the entry
    // is dropped. A "movie" marker counts only in the path or as the exact query value "=movie",
    // so "=movies" stays a channel; "vod" counts only as a whole path segment, never in a host or
    // inside a longer word. Schemes other than the network ones listed, relative paths,
    // placeholders and empty text give no record.
    void classifiesByAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("kind");
        QTest::newRow("live") << QByteArray("http://h/u/p/1.ts") << "channel";
        QTest::newRow("movie path") << QByteArray("http://h/movie/u/p/1.mp4") << "movie";
        QTest::newRow("vod") << QByteArray("http://h/vod/1.mp4") << "movie";
        QTest::newRow("=movie") << QByteArray("http://h/get?type=movie&id=1") << "movie";
        QTest::newRow("==movie==") << QByteArray("http://h/get?x==movie==&id=1") << "movie";
        QTest::newRow("=movies is no marker") << QByteArray("http://h/get?type=movies&id=1") << "channel";
        QTest::newRow("series") << QByteArray("http://h/series/u/p/1.mp4") << "series";
        QTest::newRow("https live") << QByteArray("https://h/u/p/1.ts") << "channel";
        // Only the path counts: a live host or a path word holding "vod" is no film.
        QTest::newRow("vod in the host")
            << QByteArray("http://livetrx01.vodgc.example/ch/1.m3u8") << "channel";
        QTest::newRow("vod host name") << QByteArray("https://vod.tv.example/live/1.m3u8") << "channel";
        QTest::newRow("vod in a word") << QByteArray("http://h/vodafone/1.m3u8") << "channel";
        QTest::newRow("vod last segment") << QByteArray("http://h/a/vod") << "movie";
        QTest::newRow("movie in the host") << QByteArray("http://movie.example/live/1.ts") << "channel";
        QTest::newRow("rtmp") << QByteArray("rtmp://h/live/1") << "channel";
        QTest::newRow("rtmps") << QByteArray("rtmps://h/live/1") << "channel";
        QTest::newRow("rtsp") << QByteArray("rtsp://h:554/cam") << "channel";
        QTest::newRow("udp") << QByteArray("udp://@239.0.0.1:1234") << "channel";
        QTest::newRow("rtp") << QByteArray("rtp://239.0.0.1:5004") << "channel";
        QTest::newRow("mms") << QByteArray("mms://h/live") << "channel";
        QTest::newRow("placeholder") << QByteArray("[NO PUBLIC STREAM]") << "none";
        QTest::newRow("relative") << QByteArray("streams/1.ts") << "none";
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << "none";
        QTest::newRow("empty") << QByteArray("") << "none";
    }
    void classifiesByAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, kind);
        // The name holds a season and episode marker, "S02 E05", which a series address needs to
        // be accepted; for the other kinds it is just a title.
        const auto c = parse("#EXTM3U\n" + entry("tvg-name=\"Show S02 E05\" group-title=\"Info\"", address));
        // For "none" all three counts must be zero, so a dropped entry may not end up in any list.
        QCOMPARE(c.channels.size(), kind == "channel" ? 1 : 0);
        QCOMPARE(c.movies.size(), kind == "movie" ? 1 : 0);
        QCOMPARE(c.series.size(), kind == "series" ? 1 : 0);
    }

    // The second entry gets id "1" because ids are marker positions, not a separate counter per
    // kind.
    void liveChannel()
    {
        const auto c = parse(
            "#EXTM3U\n" + entry("tvg-name=\"X\" group-title=\"A\"", "http://h/1.ts") +
            entry("tvg-name=\"News\" tvg-logo=\"http://i/n.png\" group-title=\"Info\"", "http://h/2.ts"));
        QCOMPARE(c.channels.size(), 2);
        const auto &news = c.channels[1];
        QCOMPARE(news->id(), QString("1"));
        QCOMPARE(news->title(), QString("News"));
        QCOMPARE(news->icon(), QString("http://i/n.png"));
        QCOMPARE(news->categoryId(), QString("Info"));
        // The extension comes from the address suffix after the last dot, "2.ts" giving "ts".
        QCOMPARE(news->extension(), QString("ts"));
        QCOMPARE(news->m3uUrl(), QString("http://h/2.ts"));
        QStringList ids;
        for (const auto &cat : c.channelCategories)
            ids << cat->id + "=" + cat->title;
        // Two fixed categories come first, then one per group-title in the order of first
        // appearance, with the group text as both id and title.
        QCOMPARE(ids,
                 QStringList({"recent=Recently Viewed Live TV", "favorites=Favorites", "A=A", "Info=Info"}));
        QVERIFY(c.movieCategories.isEmpty());
    }

    // The name "Show S02 E05" is split at the season marker: the id is "Show", the title keeps the
    // trailing space, and the season is "2" without its leading zero.
    void seriesEpisode()
    {
        const auto c =
            parse(entry("tvg-name=\"Show S02 E05\" tvg-logo=\"http://i/e.jpg\" group-title=\"Drama, EN\"",
                        "http://h/series/u/p/9.mp4"));
        QCOMPARE(c.series.size(), 1);
        const auto &show = c.series[0];
        QCOMPARE(show->id(), QString("Show"));
        QCOMPARE(show->title(), QString("Show "));
        // For a series the group "Drama, EN" is cut at the comma; movies keep the whole group, as
        // checked further down.
        QCOMPARE(show->categoryId(), QString("Drama"));
        // The logo goes to the episode, not to the series, so the series icon stays empty.
        QCOMPARE(show->icon(), QString());
        QCOMPARE(show->seasons()->size(), 1);
        QCOMPARE(show->seasons()->at(0)->number, QString("2"));
        QCOMPARE(show->seasons()->at(0)->title, QString("Season 2"));
        const auto &ep = show->episods()->at(0);
        // The episode id is "0": its marker is the first one in the text.
        QCOMPARE(ep->id, QString("0"));
        QCOMPARE(ep->seriesId, QString("Show"));
        QCOMPARE(ep->season, QString("2"));
        QCOMPARE(ep->extension, QString("mp4"));
        QCOMPARE(ep->icon, QString("http://i/e.jpg"));
        // Index 2 is the first group because two fixed series categories come before it.
        QCOMPARE(c.seriesCategories[0]->title, QString("Recently Viewed Series"));
        QCOMPARE(c.seriesCategories[2]->id, QString("Drama"));
    }

    // Consecutive episodes with the same series id form one series; a movie between them does not
    // break the run, but another series does.
    void groupingOfSeriesRuns()
    {
        auto ep = [](const char *name) {
            return entry(QByteArray("tvg-name=\"") + name + "\" group-title=\"S\"", "http://h/series/x.mp4");
        };
        // One run with two seasons (S09 and S10 are separate), a movie between its episodes.
        auto c = parse(ep("My-Show S09 E01") + entry("tvg-name=\"M\"", "http://h/movie/1.mp4") +
                       ep("My-Show S09 E02") + ep("My-Show S10 E01"));
        QCOMPARE(c.series.size(), 1);
        // "My-Show" becomes the id "MyShow": the hyphen is dropped from the id.
        QCOMPARE(c.series[0]->id(), QString("MyShow"));
        QCOMPARE(c.series[0]->episods()->size(), 3);
        QCOMPARE(c.series[0]->seasons()->size(), 2);
        // S09 and S10 stay separate seasons, so the run holds two seasons, the second numbered
        // "10".
        QCOMPARE(c.series[0]->seasons()->at(1)->number, QString("10"));

        // B comes between the two runs of A, so A appears twice as separate series of one episode
        // each.
        c = parse(ep("A S01 E01") + ep("B S00 E01") + ep("A S01 E02"));
        QStringList ids;
        for (const auto &s : c.series)
            ids << s->id() + ":" + QString::number(s->episods()->size());
        QCOMPARE(ids, QStringList({"A:1", "B:1", "A:1"}));
        // S00 is kept as season "0", not treated as having no season.
        QCOMPARE(c.series[1]->seasons()->at(0)->number, QString("0"));
    }

    void categoriesAndAttributes()
    {
        const auto c = parse(entry("tvg-name=\"L\" group-title=\"Sport, HD\"", "http://h/1.ts") +
                             entry("tvg-name=\"M\" group-title=\"Sport, HD\"", "http://h/movie/1.mp4") +
                             entry("tvg-name=\"N\" group-title=\"\"", "http://h/movie/2.mp4") +
                             entry("tvg-logo=\"x\"", "http://h/3.ts"));
        // Channels cut the group at the first comma, like series, while the movie on the next line
        // keeps "Sport, HD" whole.
        QCOMPARE(c.channels[0]->categoryId(), QString("Sport"));
        QCOMPARE(c.movies[0]->categoryId(), QString("Sport, HD"));
        // An empty group-title falls back to "Uncategorized", as does a missing one.
        QCOMPARE(c.movies[1]->categoryId(), QString("Uncategorized"));
        QCOMPARE(c.channels[1]->title(), QString("display")); // no tvg-name: the name after the comma
        QCOMPARE(c.channels[1]->categoryId(), QString("Uncategorized"));
        QCOMPARE(c.movieCategories[0]->id, QString("continue-watching"));
        QCOMPARE(c.movieCategories[0]->title, QString("Continue Watching Movies"));
        QCOMPARE(c.movieCategories[1]->id, QString("favorites"));
        // Four movie categories: "continue-watching", "favorites", then "Sport, HD" and
        // "Uncategorized" from the entries.
        QCOMPARE(c.movieCategories.size(), 4); // no "all" in M3U catalogues
        const auto &m = c.movies[0];
        // Movies from a playlist get fixed defaults: rating "0.0", added "0" and an empty
        // extension even though the address ends in ".mp4".
        QCOMPARE(m->rating(), QString("0.0"));
        QCOMPARE(m->extension(), QString());
        QCOMPARE(m->addedAt(), QString("0"));
    }

    void markersAndMalformedEntries()
    {
        // Only "#EXTINF:-1" starts an entry, so the lines for B and C fall inside A's entry and
        // get no id. D's "#EXTGRP" between marker and address becomes its group. E has no line
        // end, so F's marker follows straight after E's name; the ids still show E at 2 and F at
        // 3, so markers are counted wherever they occur.
        QByteArray text = "#EXTM3U\n" + entry("tvg-name=\"A\"", "http://h/1.ts") +
                          "#EXTINF:0 tvg-name=\"B\",B\nhttp://h/2.ts\n" // not an entry: belongs to A
                          + "#EXTINF:120 tvg-name=\"C\",C\nhttp://h/3.ts\n" +
                          "#EXTINF:-1 tvg-name=\"D\",D\n#EXTGRP:x\nhttp://h/4.ts\n" // a directive before it
                          + "#EXTINF:-1 tvg-name=\"E\",E"                           // no second line
                          + entry("tvg-name=\"F no marker\"", "http://h/series/5.mp4") +
                          entry("tvg-name=\"G\"", "http://h/6.ts");
        const auto c = parse(text);
        QStringList titles;
        for (const auto &ch : c.channels)
            titles << ch->title() + "@" + ch->id();
        // A, D and G keep ids 0, 1 and 4; B and C take no position, and E and F use positions 2
        // and 3 without giving a record.
        QCOMPARE(titles, QStringList({"A@0", "D@1", "G@4"}));
        QCOMPARE(c.channels[1]->m3uUrl(), QString("http://h/4.ts"));
        QCOMPARE(c.channels[1]->categoryId(), QString("x"));
        // The number in each diagnostic is the entry's position: E (2) has no address and F (3)
        // has a series address without a season marker, so both are reported and dropped.
        QCOMPARE(c.diagnostics.size(), 2);
        QVERIFY(c.diagnostics[0].startsWith("parsing m3u error 2, "));
        QVERIFY(c.diagnostics[1].startsWith("parsing m3u error 3, "));
        QVERIFY(c.series.isEmpty());
    }

    void windowsLineEnds()
    {
        // A "\r" left on the address would make it differ from the plain address expected below.
        const auto c = parse("#EXTM3U\r\n#EXTINF:-1 tvg-name=\"A\" group-title=\"G\",A\r\nhttp://h/1.ts\r\n"
                             "#EXTINF:-1 tvg-name=\"Show S01 E01\",x\r\nhttp://h/series/2.mp4\r\n");
        QCOMPARE(c.channels[0]->m3uUrl(), QString("http://h/1.ts"));
        QCOMPARE(c.series[0]->episods()->at(0)->m3uUrl, QString("http://h/series/2.mp4"));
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
        QCOMPARE(c.channels[0]->title(), QString("A"));
        QCOMPARE(c.channels[0]->categoryId(), QString("G"));
        QCOMPARE(c.channels[0]->m3uUrl(), QString("http://h/1.ts"));
        QCOMPARE(c.series.size(), 1);
        QCOMPARE(c.series[0]->episods()->at(0)->m3uUrl, QString("http://h/series/2.mp4"));
        QVERIFY(c.diagnostics.isEmpty());
    }

    // Plain playlists name their entries after the comma only.
    void withoutTvgAttributes()
    {
        const auto c = parse("#EXTM3U\n#EXTINF:-1,A\nhttp://h/1.ts\n#EXTINF:-1,\nhttp://h/2.ts\n");
        QCOMPARE(c.channels.size(), 2);
        QCOMPARE(c.channels[0]->title(), QString("A"));
        QCOMPARE(c.channels[0]->categoryId(), QString("Uncategorized"));
        QCOMPARE(c.channels[1]->title(), QString("Unknown"));
        // Three categories: the two fixed ones and "Uncategorized", shared by both entries.
        QCOMPARE(c.channelCategories.size(), 3);
    }

    // tests/data/m3u/wild.m3u holds one entry for each shape public playlists are written in.
    void realWorldLineShapes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("headers"); // user agent, referrer, origin
        // The header values that each entry inherits when nothing nearer overrides them.
        const QString headerAgent = "HeaderAgent/1.0", headerReferrer = "http://header.example/";
        const QStringList fromHeader{headerAgent, headerReferrer, ""};
        QTest::newRow("tvg-name") << "0"
                                  << "channel"
                                  << "One"
                                  << "http://live.example/one.m3u8"
                                  << "News" << fromHeader;
        QTest::newRow("no tvg-name, comma in a quoted group") << "1"
                                                              << "channel"
                                                              << "Two HD"
                                                              << "http://live.example/two.m3u8"
                                                              << "News" << fromHeader;
        QTest::newRow("empty tvg-name, #EXTVLCOPT referrer naming https:")
            << "2"
            << "channel"
            << "Three"
            << "http://live.example/three.m3u8"
            << "Sport" << QStringList{headerAgent, "https://referrer.example/three", ""};
        QTest::newRow("#EXTVLCOPT user agent and origin")
            << "3"
            << "channel"
            << "Four"
            << "http://live.example/four.m3u8"
            << "Sport" << QStringList{"VlcAgent/2.0", headerReferrer, "http://origin.example"};
        QTest::newRow("#EXTGRP and a blank line") << "4"
                                                  << "channel"
                                                  << "Five"
                                                  << "http://live.example/five.m3u8"
                                                  << "Music" << fromHeader;
        QTest::newRow("live host holding vod") << "5"
                                               << "channel"
                                               << "Six Live"
                                               << "http://livetrx01.vodhost.example/live/six/playlist.m3u8"
                                               << "Regional" << fromHeader;
        QTest::newRow("rtmp") << "6"
                              << "channel"
                              << "Seven"
                              << "rtmp://stream.example/live/seven"
                              << "Regional" << fromHeader;
        QTest::newRow("white space around") << "7"
                                            << "channel"
                                            << "Eight"
                                            << "http://live.example/eight.m3u8"
                                            << "Regional" << fromHeader;
        // A placeholder address gives no record, so the id is expected in none of the lists.
        QTest::newRow("placeholder") << "8"
                                     << "none"
                                     << ""
                                     << ""
                                     << "" << QStringList();
        // Options appended to the address after "|" are expected to come out as headers, with the
        // address itself ending before the "|".
        QTest::newRow("|User-Agent=…&Referer=… suffix")
            << "9"
            << "channel"
            << "Ten"
            << "http://live.example/ten.m3u8"
            << "Regional" << QStringList{"Suffix Agent/3.0", "http://suffix.example/", ""};
        QTest::newRow("movie path") << "10"
                                    << "movie"
                                    << "Some Film"
                                    << "http://provider.example/movie/u/p/11.mp4"
                                    << "Films" << fromHeader;
        QTest::newRow("vod segment") << "11"
                                     << "movie"
                                     << "Other Film (2020)"
                                     << "http://provider.example/vod/12.mkv"
                                     << "Films" << fromHeader;
        QTest::newRow("series") << "12"
                                << "episode"
                                << "Show S01 E02"
                                << "http://provider.example/series/u/p/13.mkv"
                                << "Shows" << fromHeader;
        QTest::newRow("#KODIPROP licence") << "13"
                                           << "channel"
                                           << "Locked Channel"
                                           << "https://dash.example/locked/manifest.mpd"
                                           << "Premium" << fromHeader;
        QTest::newRow("udp") << "14"
                             << "channel"
                             << "Sixteen"
                             << "udp://@239.1.1.16:1234"
                             << "Multicast" << fromHeader;
        QTest::newRow("entry attributes")
            << "15"
            << "channel"
            << "Seventeen"
            << "http://live.example/seventeen.m3u8"
            << "Catch-up" << QStringList{"AttrAgent/4.0", "http://attr.example/", ""};
        QTest::newRow("relative text") << "16"
                                       << "none"
                                       << ""
                                       << ""
                                       << "" << QStringList();
        // Nearest first: the address suffix, then #EXTVLCOPT, then the attributes, then the header.
        QTest::newRow("precedence") << "17"
                                    << "channel"
                                    << "Nineteen"
                                    << "http://live.example/nineteen.m3u8"
                                    << "Mixed" << QStringList{"VlcAgent/2.0", "http://suffix.example/", ""};
        QTest::newRow("rtsp") << "18"
                              << "channel"
                              << "Twenty Cam"
                              << "rtsp://camera.example:554/stream"
                              << "Mixed" << fromHeader;
        // Keys in any case, a quoted value, an encoded origin that wins over the entry's attribute.
        QTest::newRow("suffix origin over attribute")
            << "19"
            << "channel"
            << "Twenty One"
            << "http://live.example/twentyone.m3u8"
            << "Mixed" << QStringList{"Quoted Agent", headerReferrer, "http://suffix-origin.example"};
    }
    // Searches all three record lists for the row's id; the kind stays "none" when nothing
    // matches.
    void realWorldLineShapes()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, category);
        QFETCH(QStringList, headers);
        const M3uCatalogue c = parseFile("m3u/wild.m3u");
        // The data file is expected to parse without any diagnostic, so every shape in it must be
        // understood.
        QVERIFY(c.diagnostics.isEmpty());
        QString foundKind = "none", foundTitle, foundAddress, foundCategory;
        StreamHeaders found;
        for (const auto &r : c.channels)
            if (r->id() == id)
                std::tie(foundKind, foundTitle, foundAddress, foundCategory, found) =
                    std::tuple(QString("channel"), r->title(), r->m3uUrl(), r->categoryId(), r->headers());
        for (const auto &r : c.movies)
            if (r->id() == id)
                std::tie(foundKind, foundTitle, foundAddress, foundCategory, found) =
                    std::tuple(QString("movie"), r->title(), r->m3uUrl(), r->categoryId(), r->headers());
        for (const auto &series : c.series)
            for (const auto &r : *series->episods())
                if (r->id == id)
                    std::tie(foundKind, foundTitle, foundAddress, foundCategory, found) =
                        std::tuple(QString("episode"), r->title, r->m3uUrl, series->categoryId(), r->headers);
        QCOMPARE(foundKind, kind);
        if (kind == "none")
            return;
        QCOMPARE(foundTitle, title);
        QCOMPARE(foundAddress, address);
        QCOMPARE(foundCategory, category);
        // Comparing all three headers at once shows which level won for each of them in the
        // precedence rows.
        QCOMPARE(QStringList({found.userAgent(), found.referrer(), found.origin()}), headers);
    }

    // Ids are marker positions: the entries the previous parser kept keep theirs. The list below is what
    // the previous parser gave for wild.m3u (id, then its kind).
    void idsBeforeAndAfter()
    {
        // Positions 3, 4, 6, 13, 14, 17 and 18 are missing here; the gained list below expects
        // exactly those ids.
        const QList<QPair<QString, QString>> before = {{"0", "channel"},  {"1", "channel"}, {"2", "channel"},
                                                       {"7", "channel"},  {"9", "channel"}, {"15", "channel"},
                                                       {"19", "channel"}, {"5", "movie"},   {"10", "movie"},
                                                       {"11", "movie"},   {"12", "episode"}};
        const M3uCatalogue c = parseFile("m3u/wild.m3u");
        QMap<QString, QString> after;
        for (const auto &r : c.channels)
            after.insert(r->id(), "channel");
        for (const auto &r : c.movies)
            after.insert(r->id(), "movie");
        for (const auto &series : c.series)
            for (const auto &r : *series->episods())
                after.insert(r->id, "episode");
        for (const auto &[id, kind] : before) {
            // Every earlier id must still exist, so a change in parsing may add entries but must
            // not shift positions.
            QVERIFY2(after.contains(id), qPrintable(id));
            // The live channel that was filed as a film (its host holds "vod") is a channel now.
            QCOMPARE(after.value(id), id == "5" ? QString("channel") : kind);
        }
        QStringList gained;
        // Collects ids that are not in the earlier list, whatever their kind.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (std::none_of(before.begin(), before.end(),
                             [&](const auto &b) { return b.first == it.key(); }))
                gained << it.key();
        // QMap orders string keys lexically, so "13" would come before "3"; sorting by integer
        // value restores marker order.
        std::sort(gained.begin(), gained.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(gained, QStringList({"3", "4", "6", "13", "14", "17", "18"}));
    }

    void headerAndChannelFields()
    {
        const M3uCatalogue c = parseFile("m3u/wild.m3u");
        // url-tvg then x-tvg-url, each address once.
        QCOMPARE(c.guideAddresses,
                 QStringList({"http://guide.example/main.xml.gz", "http://guide.example/extra.xml",
                              "http://guide.example/third.xml"}));
        QCOMPARE(c.headerOptions.userAgent(), QString("HeaderAgent/1.0"));
        QCOMPARE(c.headerOptions.referrer(), QString("http://header.example/"));
        // The refs start null; the QVERIFY below makes sure all three ids were found before any is
        // dereferenced.
        ChannelRef seventeen, one, locked;
        for (const auto &r : c.channels) {
            if (r->id() == "15")
                seventeen = r;
            else if (r->id() == "0")
                one = r;
            else if (r->id() == "13")
                locked = r;
        }
        QVERIFY(seventeen && one && locked);
        // Entry attributes such as tvg-id, the channel number, tvg-shift and the catchup fields
        // are kept as text, exactly as written.
        QCOMPARE(seventeen->tvgId(), QString("Seventeen.ex"));
        QCOMPARE(seventeen->number(), QString("17"));
        QCOMPARE(seventeen->tvgShift(), QString("-2"));
        QCOMPARE(seventeen->catchup(), QString("shift"));
        QCOMPARE(seventeen->catchupDays(), QString("7"));
        QCOMPARE(seventeen->catchupSource(), QString("?utc={utc}&lutc={lutc}"));
        QCOMPARE(seventeen->timeshift(), QString("3"));
        QCOMPARE(one->tvgId(), QString("One.ex"));
        // Channel 0 sets none of these attributes, so the fields stay empty rather than taking
        // defaults.
        QVERIFY(one->number().isEmpty() && one->catchup().isEmpty() && one->kodiProps().isEmpty());
        QVERIFY(!one->needsLicence());
        // "#KODIPROP" lines are kept whole and in order, and a licence among them marks the
        // channel as needing one.
        QCOMPARE(locked->kodiProps(),
                 QStringList({"inputstream.adaptive.manifest_type=mpd",
                              "inputstream.adaptive.license_type=com.widevine.alpha",
                              "inputstream.adaptive.license_key=https://licence.example/key"}));
        QVERIFY(locked->needsLicence());
    }

    // Some playlists put an entry's directives before its marker; those after an address and before the
    // next marker go with the next entry, unless another line comes between.
    void directivesBeforeTheMarker()
    {
        // The "#KODIPROP" before A's marker goes to A. The "#EXTVLCOPT" and "#EXTGRP" after A's
        // address and before B's marker go to B, not to A. Nothing comes between B's address and
        // C's marker, so C gets none of them.
        const auto c = parse("#EXTM3U\n#KODIPROP:inputstream.adaptive.license_type=clearkey\n"
                             "#EXTINF:-1,A\nhttp://h/a.mpd\n"
                             "#EXTVLCOPT:http-user-agent=B-Agent\n#EXTGRP:B group\n"
                             "#EXTINF:-1,B\nhttp://h/b.ts\n"
                             "#EXTINF:-1,C\nhttp://h/c.ts\n");
        QCOMPARE(c.channels.size(), 3);
        QVERIFY(c.channels[0]->needsLicence());
        QCOMPARE(c.channels[0]->headers().userAgent(), QString());
        QCOMPARE(c.channels[1]->headers().userAgent(), QString("B-Agent"));
        QCOMPARE(c.channels[1]->categoryId(), QString("B group"));
        QVERIFY(!c.channels[1]->needsLicence());
        // C has neither a user agent nor a group, so directives do not carry over from one entry
        // to the next.
        QCOMPARE(c.channels[2]->headers().userAgent(), QString());
        QCOMPARE(c.channels[2]->categoryId(), QString("Uncategorized"));
    }

    // The display name is the text after the last comma outside quotes; tvg-name wins when it is not empty.
    void titles_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("title");
        QTest::newRow("tvg-name") << QByteArray("#EXTINF:-1 tvg-name=\"N\",D") << "N";
        QTest::newRow("empty tvg-name") << QByteArray("#EXTINF:-1 tvg-name=\"\",D") << "D";
        QTest::newRow("comma in an attribute") << QByteArray("#EXTINF:-1 group-title=\"a,b\",D") << "D";
        QTest::newRow("spaces") << QByteArray("#EXTINF:-1 tvg-id=\"x\",  D E  ") << "D E";
        QTest::newRow("nothing after the comma") << QByteArray("#EXTINF:-1 tvg-id=\"x\",") << "Unknown";
        QTest::newRow("no comma") << QByteArray("#EXTINF:-1 tvg-id=\"x\"") << "Unknown";
        QTest::newRow("unquoted attributes") << QByteArray("#EXTINF:-1 tvg-id=x,D") << "D";
        // The quote comes after the last comma, so it is part of the name and does not open a
        // quoted value.
        QTest::newRow("lone quote in the name")
            << QByteArray("#EXTINF:-1 tvg-id=\"x\",Bob's 12\" TV") << "Bob's 12\" TV";
    }
    void titles()
    {
        QFETCH(QByteArray, marker);
        QFETCH(QString, title);
        const auto c = parse(marker + "\nhttp://h/1.ts\n");
        QCOMPARE(c.channels.size(), 1);
        QCOMPARE(c.channels[0]->title(), title);
    }

    void cliHelp()
    {
        // Each of the three ways of asking for help, even after a file name, must print the usage
        // on standard output, exit with 0 and write nothing to standard error.
        for (const QStringList &args : {QStringList{"m3u", "--help"}, QStringList{"m3u", "parse", "--help"},
                                        QStringList{"m3u", "parse", "some.m3u", "-h"}}) {
            QProcess cli;
            cli.start(binPath("mirelo-cli"), args);
            // 30 seconds is only an upper bound, so that a hung process fails the check instead of
            // blocking the run.
            QVERIFY(cli.waitForFinished(30000));
            QCOMPARE(cli.exitCode(), 0);
            const QByteArray out = cli.readAllStandardOutput();
            QVERIFY2(out.startsWith("usage: mirelo-cli m3u parse FILE [--summary]"), out.constData());
            QVERIFY(cli.readAllStandardError().isEmpty());
        }
        // After "--" it is a file name; an unknown option is refused by name.
        QProcess cli;
        // "--" ends option parsing, so "--help" is taken as a file name and the read fails with
        // that name in the message.
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--", "--help"});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(cli.readAllStandardError().contains("cannot read --help"));
        // A misspelled option is refused by name, not taken as a file name.
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--sumary", "x.m3u"});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(cli.readAllStandardError().contains("unknown option --sumary"));
    }

    // The channel JSON printed by the command line must carry the entry attributes and per-channel
    // headers, not only the basic fields.
    void cliShowsTheNewFields()
    {
        QProcess cli;
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", testDataPath("m3u/wild.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject out = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(out["guide_addresses"].toArray().size(), 3);
        QCOMPARE(out["header_options"].toObject()["userAgent"].toString(), QString("HeaderAgent/1.0"));
        QJsonObject seventeen;
        for (const QJsonValue &v : out["channels"].toArray())
            if (v.toObject()["id"] == "15")
                seventeen = v.toObject();
        QCOMPARE(seventeen["tvgId"].toString(), QString("Seventeen.ex"));
        QCOMPARE(seventeen["number"].toString(), QString("17"));
        QCOMPARE(seventeen["catchupDays"].toString(), QString("7"));
        // Channel 15 sets its own user agent and referrer, which override the header values.
        QCOMPARE(seventeen["userAgent"].toString(), QString("AttrAgent/4.0"));
        QCOMPARE(seventeen["referrer"].toString(), QString("http://attr.example/"));
    }

    void userListsFollowPositions()
    {
        // The lists are keyed by ids. Channels and movies use their marker position, series use
        // the series id, and episodes use "series-episode" for watched and
        // "series:episode-progress" for progress. Movie progress entries are "id-progress".
        M3uUserLists lists;
        lists.favoriteChannels = {"1"};
        lists.watchedMovies = {"0"};
        lists.favoriteSeries = {"Show"};
        lists.watchedEpisods = {"Show-2"};
        // "9-0.90" names no existing movie and is ignored; of the two entries for id 0 the check
        // expects 0.25, the first one.
        lists.continueMovies = {"9-0.90", "0-0.25", "0-0.50"};
        lists.continueEpisods = {"Show:2-0.42"};
        auto text = entry("tvg-name=\"M\"", "http://h/movie/1.mp4") +
                    entry("tvg-name=\"C\"", "http://h/2.ts") +
                    entry("tvg-name=\"Show S01 E01\"", "http://h/series/3.mp4");
        auto c = parse(text, lists);
        QVERIFY(c.movies[0]->watched());
        QCOMPARE(c.movies[0]->progress(), 0.25);
        QVERIFY(c.channels[0]->liked());
        QVERIFY(c.series[0]->liked());
        QVERIFY(c.series[0]->episods()->at(0)->watched);
        // The episode's id is "2", its marker position, so "Show-2" and "Show:2-0.42" both match
        // it.
        QCOMPARE(c.series[0]->episods()->at(0)->progress, 0.42);
        // One entry more at the top shifts every position, and the marks with them.
        c = parse(entry("tvg-name=\"Top\"", "http://h/0.ts") + text, lists);
        QVERIFY(!c.movies[0]->watched());
        QCOMPARE(c.channels[1]->id(), QString("2"));
        QVERIFY(!c.channels[1]->liked());
    }

    void cliPrintsRecords()
    {
        QProcess cli;
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", testDataPath("m3u/mixed.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject out = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        // keys() comes back sorted, and the output holds no diagnostics or skipped count; the
        // diagnostics go to standard error instead.
        QCOMPARE(out.keys(),
                 QStringList({"channel_categories", "channels", "guide_addresses", "header_options",
                              "movie_categories", "movies", "series", "series_categories"}));
        QCOMPARE(out["movies"].toArray()[0].toObject()["title"].toString(), QString("Big Film"));
        QCOMPARE(out["movies"].toArray()[0].toObject()["categoryId"].toString(), QString("Action, HD"));
        const QJsonObject show = out["series"].toArray()[0].toObject();
        QCOMPARE(show["episods"].toArray().size(), 3);
        QCOMPARE(show["seasons"].toArray().size(), 2);
        QCOMPARE(show["episods"].toArray()[2].toObject()["m3uUrl"].toString(),
                 QString("https://provider.example/series/demo/demo/5.mp4"));
        // The diagnostic is printed even though the exit code is 0, so a bad entry does not fail
        // the whole run.
        QVERIFY(cli.readAllStandardError().contains("parsing m3u error 5, "));

        // With "--summary" each list is given as a count instead of its records.
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--summary", testDataPath("m3u/mixed.m3u")});
        QVERIFY(cli.waitForFinished(30000));
        const QJsonObject summary = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(summary["channels"].toInt(), 1);
        QCOMPARE(summary["series"].toInt(), 1);
        QCOMPARE(summary["movie_categories"].toInt(), 3);

        // A file that cannot be read makes the exit code 1.
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", "/nonexistent.m3u"});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
    }

    // The output is written piece by piece; it is still exactly the one document of the six lists.
    void cliOutputIsTheWholeDocument()
    {
        // The expected text is built from a direct parse of the same file, so any difference
        // between the written and the built document fails the byte comparison.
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
        const QJsonObject expected{{"guide_addresses", QJsonArray::fromStringList(c.guideAddresses)},
                                   {"header_options", QJsonObject()},
                                   {"movie_categories", array(c.movieCategories)},
                                   {"series_categories", array(c.seriesCategories)},
                                   {"channel_categories", array(c.channelCategories)},
                                   {"movies", array(c.movies)},
                                   {"series", array(c.series)},
                                   {"channels", array(c.channels)}};
        // The document ends with exactly one newline, and nothing else is allowed around it.
        QCOMPARE(cli.readAllStandardOutput(), QJsonDocument(expected).toJson(QJsonDocument::Compact) + "\n");
    }

    // Read in pieces, a playlist gives what it gives read whole, wherever the pieces end: inside a marker,
    // between "\r" and "\n", inside a directive before a marker or in the header.
    void piecesGiveTheWholeCatalogue()
    {
        // The generated text starts with a byte order mark, a header that sets a guide address and
        // a user agent, and an "#EXTVLCOPT" before the first marker, all with CR LF ends.
        QByteArray generated =
            "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://g.example/a.xml\" http-user-agent=\"UA\"\r\n"
            "#EXTVLCOPT:http-referrer=http://r.example/\r\n";
        // For 300 entries: every fifth gets a "#KODIPROP" and "#EXTGRP" before its marker, every
        // third a series address whose name has no season marker, and every seventh is followed by
        // an LF-ended episode with a "|User-Agent=" suffix. For example, i = 0 does all three with
        // season 1, and i = 7 has a live address and season 2, since 7 % 3 + 1 = 2.
        for (int i = 0; i < 300; ++i) {
            const QByteArray n = QByteArray::number(i);
            if (i % 5 == 0)
                generated += "#KODIPROP:inputstream=adaptive\r\n#EXTGRP:Grouped " + n + "\r\n";
            generated += "#EXTINF:-1 tvg-id=\"c" + n + "\" catchup=\"shift\"," + "Name " + n + "\r\n";
            generated +=
                i % 3 == 0 ? "http://h.example/series/u/p/" + n + ".mkv" : "http://h.example/live/u/p/" + n;
            generated += "\r\n";
            if (i % 7 == 0)
                generated += "#EXTINF:-1 tvg-name=\"Show S0" + QByteArray::number(i % 3 + 1) +
                             " E1\",x\n"
                             "http://h.example/series/u/p/" +
                             n + ".mp4|User-Agent=B%20C\n";
        }
        // A last marker without an address, so the end of input also falls inside an entry.
        generated += "#EXTINF:-1,no address";
        QList<QByteArray> texts{generated};
        for (const char *name : {"m3u/catalogue.m3u", "m3u/mixed.m3u", "m3u/wild.m3u"}) {
            QFile file(testDataPath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            texts.append(file.readAll());
        }
        M3uUserLists lists;
        // User lists are given so that marks must land on the same records in both parses.
        lists.favoriteChannels = {"1", "4"};
        lists.continueMovies = {"2-0.5"};
        for (const QByteArray &text : texts) {
            const QByteArray whole = dump(M3uParser::parse(text, lists));
            // Piece sizes of 1 and 7 split markers, CR LF pairs and the header; 64 is a mid-size
            // piece; the whole size hands everything over at once, within the reader's capacity.
            for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64), text.size()}) {
                qsizetype at = 0;
                const M3uCatalogue pieces = M3uParser::parse(
                    [&](char *into, qsizetype capacity) {
                        // The reader copies at most the piece size, the room offered and what is
                        // left, and returns 0 once the text is used up, which ends the input.
                        const qsizetype n = std::min({piece, capacity, text.size() - at});
                        std::memcpy(into, text.constData() + at, size_t(n));
                        at += n;
                        return n;
                    },
                    1, lists);
                // The dump also holds the diagnostics, so the reported errors and their numbers
                // must match too.
                QCOMPARE(dump(pieces), whole);
            }
        }
    }

    // A text read in pieces comes out as the whole text does, wherever a piece ends: inside a sequence of
    // two, three or four bytes, inside a sequence that turns out not to be one, or after its first bytes at
    // the very end of the text; UTF-8 throughout (checked in the reader's buffer) or turning bad part way.
    void repairInPiecesReadsAsWhole()
    {
        // The texts mix valid sequences of two, three and four bytes with bytes that cannot be
        // UTF-8, sequences cut short, and such a cut at the very end; the last text is empty.
        const QList<QByteArray> texts{
            "Caf\xE9 \x80 Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x93\xBA end",
            "\xE2\x82 cut \xF0\x9F\x93 cut \xC3 cut \xED\xA0\x80 surrogate \xE0\x80\x80 overlong",
            "\xC3\xA9\xE2", "\xF0\x9F\x93", "\xF4\x90\x80\x80\x81\x9D\xFF",
            "Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x93\xBA \xC3\xA9\xC3\xA9 plain ASCII for a while",
            "\xF0\x9F\x93\xBA\xE2\x82\xAC good, then \xC3\xA9\xE9 bad", ""};
        for (const QByteArray &text : texts) {
            const QByteArray whole = repairedUtf8(text);
            // Decoding and encoding again must give the same bytes, so the repaired text holds
            // nothing that is not UTF-8.
            QVERIFY(QString::fromUtf8(whole).toUtf8() == whole); // well-formed throughout
            // A capacity of 3 is smaller than a four-byte sequence, so the reader must hand such a
            // sequence out over more than one call and still give the same bytes.
            for (const qsizetype capacity : {3, 9, 64})
                for (qsizetype piece = 1; piece <= 5; ++piece) {
                    qsizetype at = 0;
                    Utf8RepairingReader reader([&](char *into, qsizetype room) {
                        const qsizetype n = std::min({piece, room, text.size() - at});
                        std::memcpy(into, text.constData() + at, size_t(n));
                        at += n;
                        return n;
                    });
                    QByteArray read;
                    char buffer[64];
                    // Reads until the reader returns 0; at most capacity bytes are asked for,
                    // which never exceeds the 64-byte buffer.
                    for (qsizetype n; (n = reader.read(buffer, capacity)) > 0;)
                        read.append(buffer, n);
                    QCOMPARE(read, whole);
                    // repaired() must be true exactly when something had to change; for the empty
                    // and all-UTF-8 texts it stays false.
                    QCOMPARE(reader.repaired(), whole != text);
                }
        }
        // Pins the exact bytes produced for two single bytes that are not UTF-8, the same ones the
        // command-line check below expects to read as Windows-1252.
        QCOMPARE(repairedUtf8("Caf\xE9 \x80"), QByteArray("Caf\xC3\xA9 \xE2\x82\xAC"));
    }

    // The command line reads a playlist's bytes as the program does: Windows-1252 where they are not UTF-8.
    void cliReadsWindows1252()
    {
        // The file goes into a folder owned by TestFolders instead of the shared data folder.
        TestFolders folders;
        const QString path = folders.path("cafe.m3u");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first entry holds bytes that are not UTF-8, while the second already holds valid
        // UTF-8.
        file.write("#EXTM3U\n#EXTINF:-1 group-title=\"Caf\xE9\",Caf\xE9 \x80 TV\nhttp://h/1.ts\n"
                   "#EXTINF:-1 group-title=\"Caf\xE9\",Stra\xC3\x9F" "e\nhttp://h/2.ts\n");
        file.close();
        QProcess cli;
        cli.start(binPath("mirelo-cli"), {"m3u", "parse", path});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonArray channels =
            QJsonDocument::fromJson(cli.readAllStandardOutput()).object()["channels"].toArray();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].toObject()["title"].toString(), QString::fromUtf8("Café € TV"));
        // The valid UTF-8 of the second name comes out unchanged, so the fallback applies only to
        // the bytes that are not UTF-8, not to the whole file.
        QCOMPARE(channels[1].toObject()["title"].toString(), QString::fromUtf8("Straße"));
        // The fallback is reported on standard error, while the exit code stays 0.
        QVERIFY(cli.readAllStandardError().contains("read as Windows-1252"));
    }

    // Only a regular file of at most 2 GiB is read: a FIFO, a device or a folder gets a clear error at
    // once, instead of a wait for ever or a read without end.
    void cliReadsRegularFilesOnly()
    {
        TestFolders folders;
        const QString fifo = folders.path("fifo.m3u");
        // A FIFO with no writer would block a plain open or read, so the check expects an error at
        // once instead.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString huge = folders.path("huge.m3u");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // (2 << 30) + 1 is 2147483649 bytes, one byte over 2 GiB; resize on a new file leaves
            // it sparse.
            QVERIFY(f.resize((qint64(2) << 30) + 1)); // sparse: takes no room
        }
        // "/dev/zero" is a device that never ends, and the folder path with an empty name is the
        // folder itself.
        const QList<QPair<QString, QByteArray>> cases = {{fifo, "not a regular file"},
                                                         {"/dev/zero", "not a regular file"},
                                                         {folders.path(""), "not a regular file"},
                                                         {huge, "larger than 2 GiB"}};
        for (const auto &[path, message] : cases) {
            QProcess cli;
            cli.start(binPath("mirelo-cli"), {"m3u", "parse", "--summary", path});
            // The shorter 10-second wait is the bound within which each error must come.
            QVERIFY2(cli.waitForFinished(10000), qPrintable(path));
            // A normal exit rules out a crash or a kill; the exit code must then be 1 with the
            // expected message.
            QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
            QCOMPARE(cli.exitCode(), 1);
            QVERIFY2(cli.readAllStandardError().contains(message), qPrintable(path));
        }
    }
};

// Builds a main with a core application and no GUI; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3u_parser.moc"
