/*
 * Checks that the channel-list reader accepts a provider's guide fields however they are written.
 * The data function gives one field fragment per row, together with the expected id, number,
 * archive flag and archive days. The test wraps each fragment into a one-channel answer, builds
 * it, and compares the channel's four values.
 */
#include "repositories/content/provider_lists.h"

#include <QTest>

// The guide fields of a provider's live-stream list, as providers write them: numbers, texts, booleans,
// null, or left out.
class TestProviderChannels : public QObject {
    Q_OBJECT

private slots:
    void guideFieldsReadHoweverWritten_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("tvgId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<int>("days");

        QTest::newRow("numbers") << QByteArray(R"("epg_channel_id":"one.tv","num":7,"tv_archive":1,)"
                                               R"("tv_archive_duration":3)")
                                 << "one.tv" << "7" << true << 3;
        QTest::newRow("texts") << QByteArray(R"("epg_channel_id":"two.tv","num":"12","tv_archive":"1",)"
                                             R"("tv_archive_duration":"5")")
                               << "two.tv" << "12" << true << 5;
        // A number written as 3.0 must read back as the text "3".
        QTest::newRow("no archive") << QByteArray(R"("num":3.0,"tv_archive":0,"tv_archive_duration":0)")
                                    << "" << "3" << false << 0;
        QTest::newRow("nulls") << QByteArray(R"("epg_channel_id":null,"num":null,"tv_archive":null,)"
                                             R"("tv_archive_duration":null)")
                               << "" << "" << false << 0;
        // An empty fragment leaves only the stream id and name in the answer.
        QTest::newRow("left out") << QByteArray() << "" << "" << false << 0;
        // Boolean true still counts as archive, while "abc" and "x" give no number and zero days.
        QTest::newRow("nonsense") << QByteArray(R"("num":"abc","tv_archive":true,"tv_archive_duration":"x")")
                                  << "" << "" << true << 0;
        // A negative number gives no number text, and the huge duration must be held at 3650 days.
        QTest::newRow("huge") << QByteArray(R"("num":-4,"tv_archive":1,"tv_archive_duration":1e300)")
                              << "" << "" << true << 3650;
    }

    void guideFieldsReadHoweverWritten()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, tvgId);
        QFETCH(QString, number);
        QFETCH(bool, archive);
        QFETCH(int, days);
        // The comma goes in only when there are fields, so the "left out" answer stays valid JSON.
        const QByteArray answer = R"([{"stream_id":5,"name":"Five")" + (fields.isEmpty() ? "" : "," + fields) + "}]";
        const provider_lists::BuiltList built = provider_lists::buildChannels(answer, {});
        // Every row, the nonsense ones included, must build without failing and give exactly one
        // channel.
        QVERIFY(!built.failed);
        QCOMPARE(built.channels.size(), 1);
        const ChannelRef &channel = *built.channels.first();
        QCOMPARE(channel.tvgId(), tvgId);
        QCOMPARE(channel.number(), number);
        QCOMPARE(channel.tvArchive(), archive);
        QCOMPARE(channel.archiveDays(), days);
    }
};

QTEST_GUILESS_MAIN(TestProviderChannels)
#include "tst_provider_channels.moc"
