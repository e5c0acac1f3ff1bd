/*
 * Checks both directions of the mark codec's text forms. These are comma lists with backslash
 * escapes, resume entries of the form key-dash-fraction, the progress index built from a list of
 * such entries, the list update that saves one entry, and the two text forms of an episode key.
 * Data-driven rows are read back and written again, so one table fixes the parser and the writer
 * together.
 */
#include "models/mark_codec.h"

#include <QTest>

using namespace mark_codec;

// The texts the marks are stored as must read and write exactly as stores written by earlier versions hold
// them.
class TestMarkCodec : public QObject {
    Q_OBJECT
private slots:
    // Every row must split to exactly these ids and join back to exactly this text, so escapes are
    // written only where the reader needs them.
    void commaLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // Empty text is an empty list, not a list holding one empty id.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("plain ids") << QString("1,2,3") << QStringList{"1", "2", "3"};
        // Leading and trailing commas yield empty ids: ",x," gives three entries, and joining them
        // restores both commas.
        QTest::newRow("empty entries kept") << QString(",x,") << QStringList{"", "x", ""};
        // The stored text is Sport, backslash, comma, space, HD. An escaped comma stays inside the
        // id instead of splitting it.
        QTest::newRow("comma in an id") << QString("Sport\\, HD,News") << QStringList{"Sport, HD", "News"};
        // The stored text holds two backslashes between a and b, which read as one. Joining
        // doubles it again.
        QTest::newRow("backslash in an id") << QString("a\\\\b,c") << QStringList{"a\\b", "c"};
        QTest::newRow("episode marks") << QString("55-901,7-1") << QStringList{"55-901", "7-1"};
    }
    void commaLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        // The row's text and ids are checked in both directions, with the parser first.
        QCOMPARE(splitList(text), ids);
        QCOMPARE(joinList(ids), text);
    }

    // Written by hand or by an older version: a lone backslash stays as it is.
    void looseBackslashReadsAsItself() { QCOMPARE(splitList("a\\b,c"), QStringList({"a\\b", "c"})); }

    // A readable entry has a non-empty key before the first dash and a finite number after the
    // last dash. Anything else gives no entry at all, and the key and fraction columns of those
    // rows go unused.
    void resumeEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("fraction");
        QTest::newRow("movie") << QString("1012-0.40") << true << QString("1012") << 0.40;
        QTest::newRow("episode") << QString("55:901-0.42") << true << QString("55:901") << 0.42;
        // In "7-x-0.25" the key stops at the first dash and the fraction starts after the last, so
        // the "x" in the middle is dropped.
        QTest::newRow("key before the first dash, fraction after the last")
            << QString("7-x-0.25") << true << QString("7") << 0.25;
        QTest::newRow("no dash") << QString("1012") << false << QString() << 0.0;
        QTest::newRow("no key") << QString("-0.5") << false << QString() << 0.0;
        QTest::newRow("fraction not a number") << QString("5-abc") << false << QString() << 0.0;
        QTest::newRow("no fraction") << QString("5-") << false << QString() << 0.0;
        QTest::newRow("fraction not finite") << QString("5-inf") << false << QString() << 0.0;
    }
    void resumeEntries()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QString, key);
        QFETCH(double, fraction);
        // A nullopt result is the unreadable case, so the field comparisons below run only for
        // readable rows.
        const std::optional<ResumeEntry> entry = readResume(text);
        QCOMPARE(entry.has_value(), readable);
        if (!entry)
            return;
        QCOMPARE(entry->key, key);
        QCOMPARE(entry->fraction, fraction);
    }

    // The fraction is written with exactly two decimals: 0.333 becomes "0.33" and 0.5 becomes
    // "0.50". Reading "55:901-0.50" back gives an entry equal to the one written.
    void resumeTextHasTwoDecimals()
    {
        QCOMPARE(resumeText("12", 0.333), QString("12-0.33"));
        QCOMPARE(resumeText("55:901", 0.5), QString("55:901-0.50"));
        const std::optional<ResumeEntry> back = readResume(resumeText("55:901", 0.5));
        QVERIFY(back);
        QCOMPARE(*back, (ResumeEntry{"55:901", 0.5}));
    }

    void progressIndexKeepsTheFirstReadableEntry()
    {
        // Once "1007-0.25" is taken, the later "1007-0.90" is ignored. "broken" has no dash, "3-x"
        // has no number and "" is empty, so all three are skipped. The later "3-0.10" still
        // counts, which leaves three keys.
        const QHash<QString, double> index =
            progressIndex({"1012-0.40", "1007-0.25", "1007-0.90", "broken", "3-x", "3-0.10", ""});
        QCOMPARE(index.size(), 3);
        QCOMPARE(index.value("1012"), 0.40);
        QCOMPARE(index.value("1007"), 0.25);
        QCOMPARE(index.value("3"), 0.10);
    }

    void savingReplacesTheKeysFirstEntry()
    {
        // The key's old entry "12-0.10" is removed and the new one goes to the front. The other
        // entries keep their order.
        QCOMPARE(withResume({"5-0.50", "12-0.10", "7-0.20"}, "12", 0.333),
                 QStringList({"12-0.33", "5-0.50", "7-0.20"}));
        // With no entries, the result is just the new entry.
        QCOMPARE(withResume({}, "55:901", 0.5), QStringList{"55:901-0.50"});
        // "12" is not "1": only the whole key before the first dash matches.
        QCOMPARE(withResume({"12-0.10"}, "1", 0.5), QStringList({"1-0.50", "12-0.10"}));
    }

    // The mark form joins series and episode with a dash and the resume form joins them with a
    // colon. The comma row shows that neither form escapes the comma.
    void episodeKeys_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("resume");
        QTest::newRow("ids") << QString("55") << QString("901") << QString("55-901") << QString("55:901");
        QTest::newRow("series with a comma")
            << QString("Love,Death&Robots") << QString("12") << QString("Love,Death&Robots-12")
            << QString("Love,Death&Robots:12");
    }
    void episodeKeys()
    {
        QFETCH(QString, series);
        QFETCH(QString, episode);
        QFETCH(QString, mark);
        QFETCH(QString, resume);
        const EpisodeKey key{series, episode};
        QCOMPARE(key.markText(), mark);
        QCOMPARE(key.resumeText(), resume);
        // Parsing either text form must give back a key equal to the one the text was made from.
        QCOMPARE(EpisodeKey::fromMarkText(mark), key);
        QCOMPARE(EpisodeKey::fromResumeText(resume), key);
    }
};

QTEST_GUILESS_MAIN(TestMarkCodec)
#include "tst_mark_codec.moc"
