/*
 * Tests the pure rules behind the live TV screen, without a GUI. It checks how ProgramListModel
 * shows guide titles and how it formats programme times under the stored 12/24-hour setting. It
 * also checks which play address ChannelPlayback::addressFor builds for player-API and M3U
 * accounts. titles_data feeds rows to titles through QFETCH. timeFormats writes the setting into a
 * CatalogueFixture's storage and reads it back through a fresh TimeTexts before each comparison.
 */
#include "catalogue_fixture.h"

#include "app/service_registration.h"
#include "app/service_registry.h"
#include "channels/channel_playback.h"
#include "channels/program_list_model.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/time_texts.h"

#include <QTest>

// The guide's texts and the play addresses of live channels and their recordings.
class TestLiveRules : public QObject {
    Q_OBJECT

private slots:
    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // The title arrives Base64-encoded from UTF-8 bytes, so the non-ASCII letters only survive
        // if displayTitle decodes it.
        QTest::newRow("base64 utf-8")
            << QString::fromLatin1(QStringLiteral("Nachrichten – Spät").toUtf8().toBase64())
            << QStringLiteral("Nachrichten – Spät");
        QTest::newRow("plain text") << QStringLiteral("Evening News") << QStringLiteral("Evening News");
        // Decodes as Base64, but to bytes that are not UTF-8 text.
        QTest::newRow("not utf-8") << QStringLiteral("//79") << QStringLiteral("//79");
        // A null title must come back as a null string, not fail.
        QTest::newRow("empty") << QString() << QString();
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(ProgramListModel::displayTitle(title), shown);
    }

    // 24 hours without AM/PM; 12 hours with it.
    void timeFormats()
    {
        CatalogueFixture f;
        const QDateTime start(QDate(2024, 3, 7), QTime(21, 5));
        // The programme runs 3300 s (55 minutes), from 21:05 to 22:00; both times are epoch
        // seconds held as strings.
        ProgramModel program{"1", "", QString::number(start.toSecsSinceEpoch()),
                             QString::number(start.addSecs(3300).toSecsSinceEpoch()), false};
        f.storage->saveCoreData(store_keys::timeFormat, QStringLiteral("24-hour"));
        // The expected text includes its spacing: two spaces around the dash and three trailing
        // spaces.
        QCOMPARE(ProgramListModel::timeText(program, TimeTexts(*f.storage).getTimeFormat()),
                 QStringLiteral("21:05  -  22:00   "));
        // Saved before building a new TimeTexts, so the next getTimeFormat reads the 12-hour
        // value.
        f.storage->saveCoreData(store_keys::timeFormat, QStringLiteral("12-hour"));
        QCOMPARE(ProgramListModel::timeText(program, TimeTexts(*f.storage).getTimeFormat()),
                 QStringLiteral("09:05 PM  -  10:00 PM   "));
    }

    // Live, recording and M3U addresses; an M3U channel plays its own address in either mode.
    void addresses()
    {
        ProviderAccount::Fields fields;
        fields.server = QStringLiteral("http://h:1");
        fields.username = QStringLiteral("u");
        fields.password = QStringLiteral("p");
        const ProviderAccount api(fields);
        // Changed only after api is built, so api keeps the default kind of Fields while m3u
        // shares its server and credentials.
        fields.kind = ProviderAccount::Kind::M3u;
        const ProviderAccount m3u(fields);
        ChannelModel channel;
        channel.id = QStringLiteral("7");
        channel.extension = QStringLiteral("ts");
        channel.m3uUrl = QStringLiteral("http://elsewhere/7.ts");
        const qint64 start = QDateTime(QDate(2024, 3, 7), QTime(10, 0)).toSecsSinceEpoch();
        // One programme of 1800 s, so the timeshift address below reads start=2024-03-07:10-00 and
        // duration=30 (minutes).
        const QList<ProgramPtr> programs{std::make_shared<ProgramModel>(
            ProgramModel{"1", "", QString::number(start), QString::number(start + 1800), true})};

        // With an empty second argument, the extension comes from channel.extension (ts); passing
        // "2" below gives m3u8 instead.
        QCOMPARE(ChannelPlayback::addressFor(api, QString(), ChannelRef::make(channel), false, programs, 0),
                 QStringLiteral("http://h:1/live/u/p/7.ts"));
        QCOMPARE(ChannelPlayback::addressFor(api, QStringLiteral("2"), ChannelRef::make(channel), false,
                                             programs, 0),
                 QStringLiteral("http://h:1/live/u/p/7.m3u8"));
        QCOMPARE(ChannelPlayback::addressFor(api, QString(), ChannelRef::make(channel), true, programs, 0),
                 QStringLiteral("http://h:1/streaming/timeshift.php?username=u&password=p&stream=7"
                                "&start=2024-03-07:10-00&duration=30"));
        // Index 1 is past the only programme, so no address is built.
        QCOMPARE(ChannelPlayback::addressFor(api, QString(), ChannelRef::make(channel), true, programs, 1),
                 QString());
        // An M3U account ignores the recording flag and the programmes and plays the channel's
        // m3uUrl.
        QCOMPARE(ChannelPlayback::addressFor(m3u, QString(), ChannelRef::make(channel), true, programs, 0),
                 channel.m3uUrl);
        QCOMPARE(ChannelPlayback::addressFor(m3u, QString(), ChannelRef::make(channel), false, programs, 0),
                 channel.m3uUrl);
    }
};

QTEST_GUILESS_MAIN(TestLiveRules)
#include "tst_live_rules.moc"
