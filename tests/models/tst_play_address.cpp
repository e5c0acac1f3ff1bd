// The play addresses of every kind of record, built from an account alone: live (with the user's container
// choice), movie, episode and catch-up, for a player-API account and an M3U playlist.
#include "models/play_address.h"

#include <QDateTime>
#include <QTest>

namespace {

// Builds a player-API account with the kind left at its default. The container format defaults to
// "ts" and the clock offset, in seconds, defaults to 0.
ProviderAccount account(const QString &server, const QString &user, const QString &password,
                        const QString &format = QStringLiteral("ts"), qint64 clockOffset = 0)
{
    ProviderAccount::Fields fields;
    fields.server = server;
    fields.username = user;
    fields.password = password;
    fields.streamFormat = format;
    fields.clockOffset = clockOffset;
    return ProviderAccount(std::move(fields));
}

// Gives the M3U account a server and credentials as well as the playlist address. Records still
// playing their own address then shows that those fields are ignored for this kind.
ProviderAccount m3uAccount()
{
    ProviderAccount::Fields fields;
    fields.kind = ProviderAccount::Kind::M3u;
    fields.playlistUrl = QStringLiteral("http://h:1/get.php?username=u&password=p");
    fields.server = QStringLiteral("http://h:1");
    fields.username = QStringLiteral("u");
    fields.password = QStringLiteral("p");
    return ProviderAccount(std::move(fields));
}

// Converts a time to whole seconds since the epoch, the unit program() takes.
qint64 at(const QDateTime &time)
{
    return time.toSecsSinceEpoch();
}

// Writes the start and the end (start plus length) as decimal text of epoch seconds, the form the
// records hold their times in.
ProgramModel program(qint64 start, qint64 length)
{
    return ProgramModel{QStringLiteral("9"), QString(), QString::number(start),
                        QString::number(start + length), true};
}

} // namespace

class TestPlayAddress : public QObject {
    Q_OBJECT

private slots:
    // The live rows fix how the container is chosen. A choice of "2" gives m3u8 and "1" gives ts,
    // whatever the account says. An empty or other choice falls back to the account's own format.
    // The record's extension never affects a live address.
    void addresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("choice");    // the user's live container choice, the core key's value
        QTest::addColumn<QString>("format");    // the account's own, from its playlist address
        QTest::addColumn<QString>("extension"); // the record's
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("http://prov.example:8080");
        QTest::newRow("live, setting 2") << "live"
                                         << "2"
                                         << "ts"
                                         << "mkv" << base + "/live/u/p/17.m3u8";
        QTest::newRow("live, setting 1") << "live"
                                         << "1"
                                         << "m3u8"
                                         << "" << base + "/live/u/p/17.ts";
        QTest::newRow("live, no setting") << "live"
                                          << ""
                                          << "ts"
                                          << "m3u8" << base + "/live/u/p/17.ts";
        QTest::newRow("live, other setting") << "live"
                                             << "7"
                                             << "m3u8"
                                             << "ts" << base + "/live/u/p/17.m3u8";
        // Movies and episodes take the record's own extension instead of any choice or account
        // format. Episodes use the "series" path segment.
        QTest::newRow("movie") << "movie"
                               << "2"
                               << "ts"
                               << "mkv" << base + "/movie/u/p/17.mkv";
        QTest::newRow("episode") << "episode"
                                 << ""
                                 << "ts"
                                 << "mp4" << base + "/series/u/p/17.mp4";
        // An empty extension still leaves the dot, giving "17.".
        QTest::newRow("empty extension") << "movie"
                                         << ""
                                         << "ts"
                                         << "" << base + "/movie/u/p/17.";
    }

    // Each row builds its own account from the row's format, with user "u", password "p" and the
    // record id "17".
    void addresses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, choice);
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        const ProviderAccount provider =
            account(QStringLiteral("http://prov.example:8080"), "u", "p", format);
        const QString id = QStringLiteral("17");
        QString address;
        // Only the live address takes the container choice. The movie and episode calls get the
        // record alone.
        if (kind == QLatin1String("live"))
            address = play_address::live(
                provider, ChannelRef::make(ChannelModel{.id = id, .extension = extension}), choice);
        else if (kind == QLatin1String("movie"))
            address = play_address::movie(provider,
                                          ContentRef::make(ContentModel{.id = id, .extension = extension}));
        else
            address = play_address::episode(provider, EpisodModel{.id = id, .extension = extension});
        QCOMPARE(address, expected);
    }

    // Characters that would change the path or the query reach the provider encoded, not as structure.
    void credentialsAreEncoded()
    {
        const ProviderAccount provider = account(QStringLiteral("http://h"), "a b", "p/w?x&y#z");
        // The username "a b" becomes "a%20b", and each of "/", "?", "&" and "#" in the password
        // becomes its percent form. The same encoding holds in the catch-up query.
        QCOMPARE(play_address::movie(provider, ContentRef::make(ContentModel{.id = "3", .extension = "mp4"})),
                 QStringLiteral("http://h/movie/a%20b/p%2Fw%3Fx%26y%23z/3.mp4"));
        QVERIFY(play_address::catchUp(provider, ChannelRef::make(ChannelModel{.id = "3"}), program(0, 60))
                    .contains("&password=p%2Fw%3Fx%26y%23z&stream=3&"));
    }

    // Start and length of a recording: local time, whole minutes, seconds dropped (the test runs in
    // Europe/Berlin, so one row crosses into summer time).
    void catchUp_data()
    {
        // The length is in seconds and the expected duration is whole minutes, truncated. 3330 s
        // gives 55 minutes and 59 s gives 0. The start text has the form year-month-day, a colon,
        // then hour-minute.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("clockOffset");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<qint64>("minutes");
        const QDate day(2024, 3, 7);
        QTest::newRow("55 minutes 30") << QDateTime(day, QTime(21, 5, 0)) << qint64(3330) << qint64(0)
                                       << "2024-03-07:21-05" << qint64(55);
        QTest::newRow("seconds dropped")
            << QDateTime(day, QTime(21, 5, 59)) << qint64(59) << qint64(0) << "2024-03-07:21-05" << qint64(0);
        // Two hours in July give 120 minutes and a start text of midnight. The local summer offset
        // changes neither value.
        QTest::newRow("summer time") << QDateTime(QDate(2024, 7, 1), QTime(0, 0)) << qint64(7200) << qint64(0)
                                     << "2024-07-01:00-00" << qint64(120);
        // The provider reads the start on its own clock: two hours ahead of us, its 21:00 is our 19:00.
        QTest::newRow("provider clock two hours ahead") << QDateTime(day, QTime(19, 0)) << qint64(3600)
                                                        << qint64(-7200) << "2024-03-07:21-00" << qint64(60);
    }

    // The expected address carries the account's credentials and the channel id, then the start
    // text and the duration. The clock offset moves only the start: in the last row, 3600 s still
    // gives 60 minutes.
    void catchUp()
    {
        QFETCH(QDateTime, start);
        QFETCH(qint64, length);
        QFETCH(qint64, clockOffset);
        QFETCH(QString, startText);
        QFETCH(qint64, minutes);
        const ProviderAccount provider = account(QStringLiteral("http://h:1"), "u", "p", "ts", clockOffset);
        QCOMPARE(
            play_address::catchUp(provider, ChannelRef::make(ChannelModel{.id = "42"}),
                                  program(at(start), length)),
            QStringLiteral(
                "http://h:1/streaming/timeshift.php?username=u&password=p&stream=42&start=%1&duration=%2")
                .arg(startText)
                .arg(minutes));
    }

    // An M3U playlist's records play their own address in every mode, whatever the account says.
    void m3uRecordsPlayTheirOwnAddress()
    {
        const ProviderAccount m3u = m3uAccount();
        // The channel has a player-API id and extension and also its own M3U address. Only the M3U
        // address may appear in the results.
        const ChannelRef channel =
            ChannelRef::make({.id = "7", .extension = "ts", .m3uUrl = "http://elsewhere/7.ts"});
        // Even the "2" choice, which gives m3u8 for a player-API account, makes no difference
        // here.
        QCOMPARE(play_address::live(m3u, channel, QStringLiteral("2")), channel->m3uUrl());
        // Catch-up too returns the channel's own address instead of a timeshift request.
        QCOMPARE(play_address::catchUp(m3u, channel, program(0, 1800)), channel->m3uUrl());
        QCOMPARE(play_address::movie(m3u, ContentRef::make(ContentModel{
                                              .id = "1", .extension = "mkv", .m3uUrl = "http://m/1"})),
                 QStringLiteral("http://m/1"));
        QCOMPARE(
            play_address::episode(m3u, EpisodModel{.id = "1", .extension = "mp4", .m3uUrl = "http://m/e"}),
            QStringLiteral("http://m/e"));
    }

    // Nothing selected yet: an empty player-API account in the default container.
    void noAccount()
    {
        // A default account has an empty server and empty credentials. The live address therefore
        // begins at "/live", both credential segments are empty, and the empty choice falls back
        // to the default ts container.
        const ProviderAccount none;
        QVERIFY(!none.isM3u());
        QCOMPARE(none.streamFormat(), QStringLiteral("ts"));
        QCOMPARE(play_address::live(none, ChannelRef::make(ChannelModel{.id = "1"}), QString()),
                 QStringLiteral("/live///1.ts"));
    }
};

QTEST_APPLESS_MAIN(TestPlayAddress)
#include "tst_play_address.moc"
