/*
 * Checks the rules behind key handling and channel tuning without opening a window: paging
 * targets, digit keys, typed channel numbers, the lookup of a typed number in the channel list,
 * and the maps the info panel is built from. Paging and digit rules are static ListKeys functions,
 * checked against a data table. ChannelNumberEntry is driven directly, and a signal spy catches
 * each number it hands on. The number lookup loads kPlaylist from a scripted HTTP server into a
 * catalogue fixture, then asks a ChannelListModel built on it. Each test builds its own objects.
 */
#include "catalogue_fixture.h"
#include "channels/channel_info.h"
#include "channels/channel_list_model.h"
#include "channels/channel_number_entry.h"
#include "scripted_http_server.h"
#include "widgets/list_keys.h"

#include <QSignalSpy>
#include <QTest>

// Channels with and without the playlist's own numbers: "Alpha" is 3, "Bravo" has none (its place, 2, is
// its number), "Charlie" is 010, "Delta" has none (4), "Echo" is 2 — which also is Bravo's place.
static const QByteArray kPlaylist = "#EXTM3U\n"
                                    "#EXTINF:-1 tvg-chno=\"3\" group-title=\"News\",Alpha\nhttp://127.0.0.1:9/a\n"
                                    "#EXTINF:-1 group-title=\"News\",Bravo\nhttp://127.0.0.1:9/b\n"
                                    "#EXTINF:-1 tvg-chno=\"010\" group-title=\"News\",Charlie\nhttp://127.0.0.1:9/c\n"
                                    "#EXTINF:-1 group-title=\"News\",Delta\nhttp://127.0.0.1:9/d\n"
                                    "#EXTINF:-1 tvg-chno=\"2\" group-title=\"News\",Echo\nhttp://127.0.0.1:9/e\n";

class TestKeyRules : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the key, the current row, the row count, the rows per page and the expected
    // row, where -1 means the key moves nothing. For example, Page Down from 45 of 50 with 10 per
    // page would reach 55 but stops at the last row, 49.
    void pagingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("target");
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 2 << 50 << 10 << 12;
        QTest::newRow("page down stops at the end") << int(Qt::Key_PageDown) << 45 << 50 << 10 << 49;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 25 << 50 << 10 << 15;
        QTest::newRow("page up stops at the top") << int(Qt::Key_PageUp) << 3 << 50 << 10 << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << 30 << 50 << 10 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 0 << 50 << 10 << 49;
        // With no row chosen (-1), Page Down lands on 10, the same as from row 0.
        QTest::newRow("nothing chosen yet") << int(Qt::Key_PageDown) << -1 << 50 << 10 << 10;
        // A page size of 0 still moves one row, from 0 to 1.
        QTest::newRow("a page of no rows still moves") << int(Qt::Key_PageDown) << 0 << 5 << 0 << 1;
        // An empty list gives no target, even for End.
        QTest::newRow("empty list") << int(Qt::Key_End) << 0 << 0 << 10 << -1;
        QTest::newRow("not a paging key") << int(Qt::Key_Down) << 0 << 50 << 10 << -1;
    }
    void pagingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, perPage);
        QFETCH(int, target);
        // target is a static function that works on plain numbers, so no model or view is needed.
        QCOMPARE(ListKeys::target(key, current, count, perPage), target);
    }

    void digitKeys()
    {
        QCOMPARE(ListKeys::digitOf(Qt::Key_0), 0);
        QCOMPARE(ListKeys::digitOf(Qt::Key_7), 7);
        QCOMPARE(ListKeys::digitOf(Qt::Key_A), -1);
        QCOMPARE(ListKeys::digitOf(Qt::Key_Backspace), -1);
    }

    // Digits gather and are handed on after the pause without leading zeros; Enter hands them on at once;
    // the longest number goes at once; Escape drops them; only digits count.
    void typedNumbers()
    {
        ChannelNumberEntry entry;
        // A short pause makes the spy's wait return long before its 5000 ms limit.
        entry.setPause(100);
        QSignalSpy entered(&entry, &ChannelNumberEntry::numberEntered);

        // The digits are kept as typed ("04"), but the number handed on drops the leading zero
        // ("4").
        QVERIFY(entry.addDigit(0));
        QVERIFY(entry.addDigit(4));
        QCOMPARE(entry.digits(), QStringLiteral("04"));
        QVERIFY(entered.wait(5000));
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("4"));
        QCOMPARE(entry.digits(), QString());

        QVERIFY(entry.addDigit(1));
        // Only the single digits 0 to 9 are accepted; 12 and -1 are refused and leave the gathered
        // "1" as it is.
        QVERIFY(!entry.addDigit(12));
        QVERIFY(!entry.addDigit(-1));
        // commit hands the number on at once, so the spy holds it without any wait.
        entry.commit();
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("1"));

        // The fifth digit reaches the longest number, so "12345" goes out with neither commit nor
        // pause.
        for (int digit : {1, 2, 3, 4, 5})
            entry.addDigit(digit);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("12345"));

        // Only zeros are handed on as "0", not as an empty string.
        entry.addDigit(0);
        entry.addDigit(0);
        entry.commit();
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("0"));

        entry.addDigit(9);
        entry.cancel();
        QCOMPARE(entry.digits(), QString());
        // The pause's timer was stopped with the cancel: a later digit starts a number of its own.
        entry.addDigit(8);
        // Only "8" arrives, which shows the cancelled 9 did not join it to make "98".
        QVERIFY(entered.wait(5000));
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("8"));
        QCOMPARE(entered.size(), 0);
    }

    void channelNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("the playlist's number") << "3" << "Alpha";
        QTest::newRow("leading zeros aside") << "10" << "Charlie";
        QTest::newRow("typed with zeros") << "0003" << "Alpha";
        QTest::newRow("the place of an unnumbered row") << "4" << "Delta";
        // "2" is Bravo's place and also Echo's own number; the number given in the playlist wins.
        QTest::newRow("a number given wins over a place") << "2" << "Echo";
        // Alpha sits at place 1 but carries the number 3, so typing 1 finds no row.
        QTest::newRow("the place of a numbered row is not its number") << "1" << "";
        QTest::newRow("no such number") << "99" << "";
        QTest::newRow("nothing typed") << "" << "";
    }
    void channelNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        // A fresh fixture for each data row keeps rows from sharing a loaded catalogue.
        CatalogueFixture f;
        // Each request is answered with status 200, an m3u content type and kPlaylist.
        ScriptedHttpServer server("m3u", nullptr, ScriptedHttpServer::Mode::Answer, 200, "audio/x-mpegurl",
                                  kPlaylist);
        // Blocks until the playlist is loaded, so the model below sees all five channels.
        bounded::waitFor(f.contentBloc->loadContents(ProviderAccount::m3u(server.base() + "/list.m3u")));
        QCOMPARE(f.contentBloc->state().channels.size(), 5);
        ChannelListModel model;
        model.setStorage(f.storage.get());
        model.setContentBloc(f.contentBloc.get());
        model.setCategoryId(QStringLiteral("all"));
        QCOMPARE(model.rowCount(), 5);
        // The shown numbers are what the lookup goes by.
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row).data(ChannelListModel::TitleRole).toString() + "=" +
                         model.index(row).data(ChannelListModel::NumberRole).toString();
        // Playlist numbers are shown as written ("010", not "10"), and unnumbered rows show their
        // place.
        QCOMPARE(shown, (QStringList{"Alpha=3", "Bravo=2", "Charlie=010", "Delta=4", "Echo=2"}));

        // A row below 0 means no match, which the comparison turns into an empty title.
        const int row = model.rowOfNumber(typed);
        QCOMPARE(row < 0 ? QString() : model.index(row).data(ChannelListModel::TitleRole).toString(), title);
    }

    // The info panel: the programme on air and the next from the guide; a recording and the one after it.
    void infoPanel()
    {
        // Start and stop times are stored as decimal strings of the given numbers.
        auto program = [](const char *title, qint64 start, qint64 stop) {
            auto p = std::make_shared<ProgramModel>();
            p->title = QString::fromLatin1(title);
            p->startTime = QString::number(start);
            p->stopTime = QString::number(stop);
            return p;
        };
        ChannelModel fields;
        fields.title = QStringLiteral("Harbor");
        fields.number = QStringLiteral("7");
        fields.icon = QStringLiteral("http://127.0.0.1:9/logo.png");
        const ChannelRef channel = ChannelRef::make(fields);
        const QList<ProgramPtr> programs{program("early", 100, 200), program("now", 200, 300),
                                         program("next", 300, 400)};

        auto title = [](const QVariantMap &info, const char *which) {
            return info.value(QString::fromLatin1(which)).toMap().value(QStringLiteral("title")).toString();
        };
        // No guide has been set yet, so only the channel's own fields are filled.
        QVariantMap info = channel_info::live(channel, 250);
        QCOMPARE(info.value("title").toString(), QStringLiteral("Harbor"));
        QCOMPARE(info.value("number").toString(), QStringLiteral("7"));
        QCOMPARE(info.value("logo").toString(), channel.icon());
        QCOMPARE(info.value("current"), QVariant()); // no guide loaded yet, no known programme
        // The guide's three programmes touch end to end. At 250 "now" (200 to 300) is on air, and
        // "next" follows it.
        channel.setGuide({programs, nullptr});
        info = channel_info::live(channel, 250);
        QCOMPARE(title(info, "current"), QStringLiteral("now"));
        QCOMPARE(title(info, "following"), QStringLiteral("next"));
        // At 350 the last programme is on air, so there is no following entry.
        info = channel_info::live(channel, 350);
        QCOMPARE(title(info, "current"), QStringLiteral("next"));
        QVERIFY(!info.value("following").isValid());

        // For a recording, the index picks the current programme from the list, and the one after
        // it is the following entry.
        info = channel_info::recording(channel, programs, 0);
        QCOMPARE(title(info, "current"), QStringLiteral("early"));
        QCOMPARE(title(info, "following"), QStringLiteral("now"));
        // Index 5 lies past the three programmes, so there is no current entry, but the channel's
        // title is still given.
        info = channel_info::recording(channel, programs, 5);
        QVERIFY(!info.value("current").isValid());
        QCOMPARE(info.value("title").toString(), QStringLiteral("Harbor"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestKeyRules)
#include "tst_key_rules.moc"
