/*
 * Tests the XMLTV guide import: the time parser, the channel name keys, the shifts worked out per
 * guide channel, and the importer that the fixture's importBytes drives. importBytes takes the
 * guide's bytes, the wanted GuideChannel list and, as skippedProgrammes names it, the size of the
 * pieces the bytes are handed over in; some cases also pass a {from, to} window. It returns the
 * kept programmes and a report, whose ok, error and counts are checked. Each slot builds its
 * channels and XML through the fixture's tv() and programme() helpers, so cases share no state.
 */
#include "guide_fixture.h"
#include "repositories/guide/channel_name_key.h"
#include "repositories/guide/guide_channels.h"
#include "repositories/guide/xmltv_time.h"

#include <QDateTime>
#include <QMap>
#include <QTest>

using namespace guide_fixture;

// Each private slot is one Qt Test case; the slots ending in _data supply the rows of the slot of
// the same name.
class TestXmltvImport : public QObject {
    Q_OBJECT

    static qint64 utc(const char *iso)
    {
        // Expected values come from Qt's own ISO parser, so they do not rest on the XMLTV parser
        // under test.
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
    }

private slots:
    void times_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected"); // -1: refused
        // The zone is taken off the local time: 12:00 at +0100 is 11:00 UTC.
        QTest::newRow("zone ahead") << QByteArray("20240307120000 +0100") << utc("2024-03-07T11:00:00Z");
        // A negative zone is added back: 12:00 at -0530 plus 5 h 30 is 17:30 UTC.
        QTest::newRow("zone behind, half hour")
            << QByteArray("20240307120000 -0530") << utc("2024-03-07T17:30:00Z");
        QTest::newRow("zone with colon")
            << QByteArray("20240307120000 +01:00") << utc("2024-03-07T11:00:00Z");
        QTest::newRow("no zone is UTC") << QByteArray("20240307120000") << utc("2024-03-07T12:00:00Z");
        // Twelve digits, with the seconds left out, are still a valid time.
        QTest::newRow("minutes only") << QByteArray("202403071200 +0000") << utc("2024-03-07T12:00:00Z");
        // 00:30 at +0200 is 22:30 UTC, so the day, the month and the year all roll back by one.
        QTest::newRow("zone moves the day back")
            << QByteArray("20240101003000 +0200") << utc("2023-12-31T22:30:00Z");
        // Month 13 makes the text refused rather than moved into the next year.
        QTest::newRow("not a date") << QByteArray("20241307120000 +0000") << qint64(-1);
        // An hour offset of 25 is outside any zone and is refused.
        QTest::newRow("zone out of range") << QByteArray("20240307120000 +2500") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void times()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        const std::optional<qint64> parsed = parseXmltvTime(text);
        // value_or(-1) maps a refused text onto the -1 that the expected column uses for refusals.
        QCOMPARE(parsed.value_or(-1), expected);
    }

    void nameKeys_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("accents and case") << QStringLiteral("Télé Sud") << QStringLiteral("TELE SUD") << true;
        QTest::newRow("punctuation") << QStringLiteral("CNN-International")
                                     << QStringLiteral("CNN International") << true;
        // The HD mark is dropped, and case does not matter.
        QTest::newRow("HD mark") << QStringLiteral("Arte HD") << QStringLiteral("arte") << true;
        // FHD is dropped even when it is joined to the name with no space.
        QTest::newRow("FHD joined") << QStringLiteral("ArteFHD") << QStringLiteral("Arte") << true;
        QTest::newRow("4K mark") << QStringLiteral("Nature 4K") << QStringLiteral("Nature") << true;
        // A trailing number is part of the name, so the two names get different keys.
        QTest::newRow("other names") << QStringLiteral("Arte") << QStringLiteral("Arte 2") << false;
        // A name that is only a mark keeps it, so it does not end up with the key of an empty
        // name.
        QTest::newRow("a mark alone stays") << QStringLiteral("HD") << QStringLiteral("") << false;
    }
    void nameKeys()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only whether the two keys are equal is checked, not their text.
        QCOMPARE(channelNameKey(a) == channelNameKey(b), same);
    }

    // Shifts: the guide's zone, the channel's tvg-shift and the playlist's shift add up.
    void zonesAndShifts()
    {
        ChannelModel one;
        one.id = QStringLiteral("1");
        one.tvgId = QStringLiteral("one.tv");
        // The channel's tvg-shift, in hours, is given as text through the playlist extras.
        one.m3uExtras = std::make_shared<ChannelModel::M3uExtras>(
            ChannelModel::M3uExtras{.tvgShift = QStringLiteral("-4.5")});
        ChannelModel two;
        two.id = QStringLiteral("2");
        two.tvgId = QStringLiteral("two.tv");
        const QList<GuideChannel> channels =
            guideChannelsOf({ChannelRef::make(one), ChannelRef::make(two)}, 1.0);
        // -4.5 h from tvg-shift plus 1 h from the playlist gives -3.5 h, which is -12600 seconds.
        QCOMPARE(channels[0].shiftSeconds, qint64(-3.5 * 3600));
        // A channel with no extras has only the playlist's hour.
        QCOMPARE(channels[1].shiftSeconds, qint64(3600));

        const QByteArray xml = tv(programme("one.tv", "20240307120000 +0100", "20240307130000 +0100", "A") +
                                  programme("two.tv", "20240307120000", "20240307123000", "B"));
        const Imported got = importBytes(xml, channels);
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        QCOMPARE(got.programmes.size(), 2);
        // 12:00 at +0100 is 11:00 UTC; the channel's -3.5 h shift then moves it to 07:30.
        QCOMPARE(got.programmes[0].start, utc("2024-03-07T11:00:00Z") - qint64(3.5 * 3600));
        // The shift moves both ends, so the length stays one hour.
        QCOMPARE(got.programmes[0].stop - got.programmes[0].start, qint64(3600));
        // A time with no zone is read as UTC at 12:00, and the one-hour shift makes it 13:00.
        QCOMPARE(got.programmes[1].start, utc("2024-03-07T13:00:00Z"));
    }

    void programmesKeptAndDropped()
    {
        const QList<GuideChannel> channels{
            {QStringLiteral("7"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        const QByteArray xml =
            tv(programme("c.tv", "20240307233000 +0000", "20240308003000 +0000", "Crosses midnight") +
               programme("c.tv", "20240308003000 +0000", "20240308003000 +0000", "Zero length") +
               programme("c.tv", "20240308010000 +0000", "20240308003000 +0000", "Reversed") +
               programme("c.tv", "garbage", "20240308003000 +0000", "Bad time") +
               programme("other.tv", "20240308010000 +0000", "20240308020000 +0000", "Not ours") +
               programme("c.tv", "20240309010000 +0000", "20240309020000 +0000", "After the window"));
        // Here 7 is the piece size. The window ends before the start of the last programme, so
        // that programme falls outside it.
        const Imported got = importBytes(xml, channels, 7, {0, utc("2024-03-09T00:00:00Z")});
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        QCOMPARE(got.programmes.size(), 1);
        QCOMPARE(got.programmes[0].title, QStringLiteral("Crosses midnight"));
        // The expected description is the text that the fixture's programme() writes for this
        // title.
        QCOMPARE(got.programmes[0].description, QStringLiteral("About Crosses midnight"));
        QCOMPARE(got.programmes[0].channelId, QStringLiteral("7"));
        // 23:30 to 00:30 is kept whole as one hour, even though it crosses midnight.
        QCOMPARE(got.programmes[0].stop - got.programmes[0].start, qint64(3600));
        QCOMPARE(got.report.programmesKept, 1);
        // The four dropped are the zero-length, reversed, bad-time and outside-the-window
        // programmes; the other channel's programme is not among them.
        QCOMPARE(got.report.programmesDropped, 4);
    }

    // A programme without a stop (the attribute left out or empty) ends where the next programme of its
    // channel starts, whatever other channels come between; the last one of a channel has nothing to end it.
    void programmesWithoutStop()
    {
        const QList<GuideChannel> channels{{QStringLiteral("7"), QStringLiteral("c.tv"), QStringLiteral("C"), 0},
                                           {QStringLiteral("8"), QStringLiteral("d.tv"), QStringLiteral("D"), 3600}};
        const QByteArray xml =
            tv("  <programme start=\"20240307100000 +0000\" channel=\"c.tv\"><title>Open</title></programme>\n" +
               programme("d.tv", "20240307100000 +0000", "", "Empty stop") +
               programme("other.tv", "20240307103000 +0000", "20240307110000 +0000", "Not ours") +
               programme("c.tv", "20240307110000 +0000", "20240307120000 +0000", "Closed") +
               programme("d.tv", "20240307120000 +0000", "20240307130000 +0000", "After") +
               programme("c.tv", "20240307120000 +0000", "", "Last"));
        const Imported got = importBytes(xml, channels, 7, {0, utc("2024-03-09T00:00:00Z")});
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        // Keyed by "id title", so the comparison does not depend on the order of the programmes.
        QMap<QString, std::pair<qint64, qint64>> spans;
        for (const GuideProgramme &p : got.programmes)
            spans.insert(p.channelId + QLatin1Char(' ') + p.title, {p.start, p.stop});
        const qint64 ten = utc("2024-03-07T10:00:00Z");
        const QMap<QString, std::pair<qint64, qint64>> expected{
            {QStringLiteral("7 Open"), {ten, ten + 3600}},
            {QStringLiteral("7 Closed"), {ten + 3600, ten + 7200}},
            // The channel's shift moves both ends.
            {QStringLiteral("8 Empty stop"), {ten + 3600, ten + 3 * 3600}},
            {QStringLiteral("8 After"), {ten + 3 * 3600, ten + 4 * 3600}}};
        QCOMPARE(spans, expected);
        // Only "Last" is dropped, since no later programme of c.tv ends it; the programme of
        // other.tv is not counted.
        QCOMPARE(got.report.programmesDropped, 1);
    }

    // Which playlist channels each guide channel feeds: the tvg-id first, then the display names.
    void nameMatching()
    {
        const QList<GuideChannel> channels{
            {QStringLiteral("1"), QStringLiteral("news.tv"), QStringLiteral("Whatever"), 0},
            {QStringLiteral("2"), QString(), QStringLiteral("Télé Sud HD"), 0},
            {QStringLiteral("3"), QStringLiteral("arte.tv"), QStringLiteral("Arte"),
             0}, // by key, though a name fits earlier
            {QStringLiteral("4"), QString(), QStringLiteral("Undeclared"), 0},
            {QStringLiteral("5"), QStringLiteral("news.tv"), QStringLiteral("News again"), 0},
            {QStringLiteral("6"), QString(), QStringLiteral("Nobody"), 0}};
        const QByteArray xml =
            tv("<channel id=\"arte-copy\"><display-name>ARTE</display-name></channel>\n"
               "<channel id=\"news.tv\"><display-name>News</display-name></channel>\n"
               "<channel id=\"sud\"><display-name "
               "lang=\"fr\">tele-sud</display-name><display-name>TS</display-name></channel>\n"
               "<channel id=\"arte.tv\"><display-name>Arte Deutsch</display-name></channel>\n" +
               programme("news.tv", "20240307120000", "20240307130000", "N") +
               programme("sud", "20240307120000", "20240307130000", "S") +
               programme("arte-copy", "20240307120000", "20240307130000", "Copy") +
               programme("arte.tv", "20240307120000", "20240307130000", "Own") +
               programme("Undeclared", "20240307120000", "20240307130000", "U"));
        const Imported got = importBytes(xml, channels, 4096);
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        QStringList fed;
        for (const GuideProgramme &p : got.programmes)
            fed.append(p.channelId + QLatin1Char(':') + p.title);
        // news.tv feeds 1 and 5. "tele-sud" matches "Télé Sud HD" through the name key. arte.tv
        // goes to 3 by its id, so "Copy" from arte-copy, whose name ARTE would fit, goes nowhere.
        QCOMPARE(fed, QStringList({"1:N", "5:N", "2:S", "3:Own"}));
        // Channels 1, 5, 2 and 3 are matched, while "Nobody" and "Undeclared" are not.
        QCOMPARE(got.report.channelsMatched, 4);
    }

    // Programmes of channels the playlist lacks are dropped unread; the wanted ones all arrive, whatever the
    // layout around them and however the bytes are cut.
    void skippedProgrammes_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("byte by byte") << qsizetype(1);
        QTest::newRow("small pieces") << qsizetype(7);
        // 1 << 20 is larger than the file, so the whole file arrives in one piece.
        QTest::newRow("whole") << qsizetype(1 << 20);
    }
    void skippedProgrammes()
    {
        QFETCH(qsizetype, piece);
        const QList<GuideChannel> channels{
            {QStringLiteral("1"), QStringLiteral("a&b"), QStringLiteral("A"), 0},
            {QStringLiteral("2"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        const QByteArray xml = tv(
            "<channel id=\"x.tv\"><display-name>X</display-name></channel>\n" +
            programme("x.tv", "20240307100000", "20240307110000", "x1") +
            programme("c.tv", "20240307100000", "20240307110000", "c1") +
            "<programme channel='x.tv' start='20240307110000' "
            "stop='20240307120000'><title>x2</title></programme>"
            "<programme\n start=\"20240307110000\" stop=\"20240307120000\" channel=\"c.tv\"><title>c2</title>"
            "<desc><![CDATA[ends </programme> <programme channel=\"x.tv\"> early]]></desc></programme>\n"
            "<programme start=\"20240307120000\" stop=\"20240307130000\" channel=\"x.tv\"/>\n"
            "<programme start=\"20240307120000\" stop=\"20240307130000\" "
            "channel=\"a&amp;b\"><title>ab</title></programme>\n"
            "<!-- a comment --><programme start=\"20240307130000\" stop=\"20240307140000\" "
            "channel=\"x.tv\"><title>x4</title></programme>" +
            programme("c.tv", "20240307130000", "20240307140000", "c3"));
        const Imported got = importBytes(xml, channels, piece);
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        QStringList titles;
        for (const GuideProgramme &p : got.programmes)
            titles.append(p.title);
        // Only the wanted channels' titles arrive, in file order, with the CDATA text not ending
        // c2 early.
        QCOMPARE(titles, QStringList({"c1", "c2", "ab", "c3"}));
        // x2 and the empty one go unread; x1 (the first after the channels) and x4 (after a comment) are
        // read.
        QCOMPARE(got.report.programmesSkipped, 2);

        // Cut inside a dropped programme: still a file cut off.
        const Imported cut = importBytes(xml.left(xml.indexOf("<title>x2")), channels, piece);
        // A cut inside a skipped programme must still be reported as a truncated file, not passed
        // over.
        QVERIFY(!cut.report.ok);
    }

    void gzipByContent()
    {
        const QList<GuideChannel> channels{
            {QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        QByteArray inner;
        const QDateTime first(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC);
        const QString format = QStringLiteral("yyyyMMddHHmmss +0000");
        // 200 one-minute programmes make the file long enough to compress into many gzip pieces.
        for (int i = 0; i < 200; ++i)
            inner += programme("c.tv", first.addSecs(i * 60).toString(format).toLatin1().constData(),
                               first.addSecs(i * 60 + 60).toString(format).toLatin1().constData(), "P");
        const QByteArray plain = tv(inner);
        const Imported fromPlain = importBytes(plain, channels, 1000);
        // The gzip bytes are given no name and are recognised by their content; pieces of 333
        // bytes cut through the compressed stream.
        const Imported fromGzip = importBytes(gzip(plain), channels, 333);
        QVERIFY2(fromGzip.report.ok, qPrintable(fromGzip.report.error));
        QCOMPARE(fromGzip.programmes.size(), 200);
        QCOMPARE(fromGzip.programmes.size(), fromPlain.programmes.size());
        QCOMPARE(fromGzip.programmes.last().start, fromPlain.programmes.last().start);
        // xmlBytes counts the bytes after decompression, so it equals the size of the plain file.
        QCOMPARE(fromGzip.report.xmlBytes, qint64(plain.size()));
    }

    void brokenFilesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = tv(programme("c.tv", "20240307120000", "20240307130000", "A") +
                                   programme("c.tv", "20240307130000", "20240307140000", "B"));
        // The cut falls five bytes into the first "<title lang", in the middle of a tag.
        QTest::newRow("plain cut in a programme") << good.left(good.indexOf("<title lang") + 5);
        // Everything is present except the closing </tv>, which still counts as a cut file.
        QTest::newRow("plain cut before </tv>") << good.left(good.lastIndexOf("</tv>"));
        // Cutting 12 bytes removes the 8-byte gzip trailer and part of the compressed data.
        QTest::newRow("gzip cut") << gzip(good).left(gzip(good).size() - 12);
        QTest::newRow("gzip damaged") << [&good] {
            QByteArray z = gzip(good);
            // Flipping bytes 20 to 39 damages the compressed data past the gzip header.
            for (qsizetype i = 20; i < 40; ++i)
                z[i] = char(~z[i]);
            return z;
        }();
        QTest::newRow("not well-formed")
            << tv("<programme start=\"1\" channel=\"c.tv\"><title>A</titel></programme>\n");
        QTest::newRow("another root") << QByteArray("<rss><channel/></rss>");
        QTest::newRow("empty") << QByteArray();
        // Playlist text that is not XML at all must fail with an error, not import nothing.
        QTest::newRow("not XML") << QByteArray("#EXTM3U\n#EXTINF:-1,x\nhttp://a/b\n");
    }
    void brokenFilesFail()
    {
        QFETCH(QByteArray, bytes);
        const QList<GuideChannel> channels{
            {QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        // Pieces of 5 bytes make the failure appear in the middle of feeding the bytes.
        const Imported got = importBytes(bytes, channels, 5);
        QVERIFY(!got.report.ok);
        QVERIFY(!got.report.error.isEmpty());
    }

    // What the reader makes of the text and attributes it keeps: references, sections, comments and line
    // ends inside a title or description, and an attribute in any quoting.
    void textAndAttributes_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        // Named, decimal and hexadecimal references are all decoded, in the title and in the
        // description.
        QTest::newRow("references") << QByteArray("<programme start=\"20240307120000\" stop=\"20240307130000\" "
                                                  "channel=\"c.tv\"><title>A &amp; B &#233;&#xE9; &lt;&apos;&gt;</title>"
                                                  "<desc>&quot;x&quot;</desc></programme>")
                                    << QStringLiteral("A & B éé <'>") << QStringLiteral("\"x\"");
        // CDATA text is kept as it stands, its &amp; included, and the comment drops out so the
        // text around it joins.
        QTest::newRow("sections and comments")
            << QByteArray("<programme start='20240307120000' stop='20240307130000' channel='c.tv'>"
                          "<title>x<![CDATA[<b>&amp;]]>y<!-- not text -->z</title></programme>")
            << QStringLiteral("x<b>&amp;yz") << QString();
        // Careless guides write a bare "&"; one that begins a name or "#" must still be a proper reference.
        QTest::newRow("bare ampersand")
            << QByteArray("<programme start='20240307120000' stop='20240307130000' channel='c.tv'>"
                          "<title>Tom & Jerry &</title><desc>R&amp;B & 1&2 &&amp;</desc></programme>")
            << QStringLiteral("Tom & Jerry &") << QStringLiteral("R&B & 1&2 &&");
        // Attributes come in any order, with spaces around "=" and a reference in a single-quoted
        // value. CR LF and a lone CR both become LF, and of the two titles only T is expected.
        QTest::newRow("line ends, quoting, spaces around =")
            << QByteArray("<programme stop = \"20240307130000\" channel = 'c&#46;tv' start=\"20240307120000\">"
                          "<desc>one\r\ntwo\rthree</desc><title lang=\"en\">T</title><title>Other</title></programme>")
            << QStringLiteral("T") << QStringLiteral("one\ntwo\nthree");
    }
    void textAndAttributes()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const QList<GuideChannel> channels{{QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        // Each case is read both byte by byte and in one piece, so a reference or section split
        // across pieces reads the same.
        for (const qsizetype piece : {qsizetype(1), qsizetype(1000)}) {
            const Imported got = importBytes(tv(element), channels, piece);
            QVERIFY2(got.report.ok, qPrintable(got.report.error));
            QCOMPARE(got.programmes.size(), 1);
            QCOMPARE(got.programmes[0].title, title);
            QCOMPARE(got.programmes[0].description, description);
        }
    }

    // An internal DTD subset is passed over whatever it holds: comments and processing instructions with
    // lone quotes and brackets, quoted text with both.
    void internalSubsetIsPassedOver()
    {
        const QList<GuideChannel> channels{{QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        // Each item in the subset holds a character that could end it early: "]>" in a comment,
        // "[" in a processing instruction, and a quote, "]" and ">" inside a quoted default value.
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [\n  <!-- the guide's own ]> -->\n"
                               "  <?note [?>\n  <!ATTLIST tv source CDATA \"a ' ] >\">\n]>\n<tv>" +
                               programme("c.tv", "20240307120000", "20240307130000", "Kept") + "</tv>";
        // Piece sizes of 1, 5 and 1000 bytes place the cuts inside the subset's tricky items.
        for (const qsizetype piece : {qsizetype(1), qsizetype(5), qsizetype(1000)}) {
            const Imported got = importBytes(xml, channels, piece);
            QVERIFY2(got.report.ok, qPrintable(got.report.error));
            QCOMPARE(got.programmes.size(), 1);
            QCOMPARE(got.programmes[0].title, QStringLiteral("Kept"));
        }
    }

    // The encoding comes from the byte order mark or the declaration, not from a guess.
    void encodings()
    {
        const QList<GuideChannel> channels{{QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        const QByteArray body = "<tv>" + programme("c.tv", "20240307120000", "20240307130000", "Caf\xC3\xA9") + "</tv>";
        const QString expected = QStringLiteral("Café");
        // These bytes are only Latin-1, so reading them right depends on the declaration.
        const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                                  QString::fromUtf8(body).toLatin1();
        const QString utf16Text = QString::fromUtf8(body);
        // The UTF-16 text is led by the FF FE byte order mark and carries no declaration.
        const QByteArray utf16 = QByteArray("\xFF\xFE") +
                                 QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
        // Piece size 3 can split the byte order mark and multi-byte characters across pieces.
        for (const QByteArray &bytes : {latin1, QByteArray("\xEF\xBB\xBF") + body, utf16}) {
            const Imported got = importBytes(bytes, channels, 3);
            QVERIFY2(got.report.ok, qPrintable(got.report.error));
            QCOMPARE(got.programmes.size(), 1);
            QCOMPARE(got.programmes[0].title, expected);
        }
        const Imported unknown =
            importBytes("<?xml version=\"1.0\" encoding=\"x-no-such\"?>\n" + body, channels);
        QVERIFY(!unknown.report.ok);
        // The error names the unknown encoding instead of falling back to a guess.
        QVERIFY2(unknown.report.error.contains(QLatin1String("x-no-such")), qPrintable(unknown.report.error));
    }

    // An endless description is cut to its first 64 KiB, on a character boundary, and the rest still reads.
    void longTextIsCut()
    {
        const QList<GuideChannel> channels{{QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        QByteArray longText = "yy"; // puts the 64 KiB mark on the last byte of a character
        for (int i = 0; i < 100000; ++i)
            longText += "x\xC3\xA9";
        const QByteArray xml = tv("<programme start=\"20240307120000\" stop=\"20240307130000\" channel=\"c.tv\">"
                                  "<title>T</title><desc>" + longText + "</desc></programme>" +
                                  programme("c.tv", "20240307130000", "20240307140000", "Next"));
        const Imported got = importBytes(xml, channels, 4096);
        QVERIFY2(got.report.ok, qPrintable(got.report.error));
        // The cut description does not stop the next programme from being read.
        QCOMPARE(got.programmes.size(), 2);
        const QString description = got.programmes[0].description;
        // 64 KiB of this text is roughly 43,700 characters, so more than 30000 shows the text was
        // cut near the limit rather than emptied.
        QVERIFY(description.toUtf8().size() <= 64 * 1024 && description.size() > 30000);
        // The cut did not leave half a character that decoding would have turned into a
        // replacement character.
        QVERIFY(!description.contains(QChar::ReplacementCharacter));
    }

    void malformedMarkupFails_data()
    {
        QTest::addColumn<QByteArray>("inner");
        // nbsp is not one of XML's predefined entities, so the reference is unknown.
        QTest::newRow("unknown reference")
            << QByteArray("<channel id=\"c.tv\"><display-name>A&nbsp;B</display-name></channel>");
        QTest::newRow("attribute twice") << QByteArray("<channel id=\"a\" id=\"b\"/>");
        QTest::newRow("unquoted attribute") << QByteArray("<channel id=a/>");
        QTest::newRow("< in an attribute") << QByteArray("<channel id=\"a<b\"/>");
        QTest::newRow("end tag of nothing open") << QByteArray("</channel>");
        // A declaration that belongs in a DTD is not markup allowed inside the document element.
        QTest::newRow("not markup") << QByteArray("<!ELEMENT x>");
        // A character reference to code point 0 names no legal XML character.
        QTest::newRow("bad character reference")
            << QByteArray("<channel id=\"c.tv\"><display-name>&#0;</display-name></channel>");
    }
    void malformedMarkupFails()
    {
        QFETCH(QByteArray, inner);
        const QList<GuideChannel> channels{{QStringLiteral("1"), QStringLiteral("c.tv"), QStringLiteral("C"), 0}};
        // Pieces of 4 bytes make the error turn up partway through the feed.
        const Imported got = importBytes(tv(inner), channels, 4);
        QVERIFY(!got.report.ok);
        // Each error names the line where it occurred.
        QVERIFY2(got.report.error.contains(QLatin1String("line ")), qPrintable(got.report.error));
    }
};

// Runs the cases under a QCoreApplication with no GUI, since the importer needs no window.
QTEST_GUILESS_MAIN(TestXmltvImport)
#include "tst_xmltv_import.moc"
