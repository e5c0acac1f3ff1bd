#include "window_test.h"

#include "blocs/playlist/playlist_bloc.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "shared/config/app_values.h"
#include "wait.h"

#include <QDir>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;
constexpr int kChannels = 12;

using Keys = QList<Qt::Key>;

} // namespace

// The program driven by keys alone, reading only what the window shows: where the focus frame is, which page
// is on top, what the player's info panel and the typed number say, and which streams the simulator served.
class TestKeys : public WindowTest {
    Q_OBJECT

    void press(const Keys &keys)
    {
        for (Qt::Key k : keys)
            key(k);
    }

    // A key without a character, such as a media key, which QTest's key clicks do not know.
    void mediaKey(Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
    }

    // Where the keys are: the item carrying the shown focus frame, else the focused control.
    QString framed() const
    {
        for (QQuickItem *frame : ui().findAll(QStringLiteral("focusFrame"))) {
            for (QQuickItem *up = frame->parentItem(); up; up = up->parentItem())
                if (!up->objectName().isEmpty())
                    return up->objectName();
        }
        QQuickItem *focused = m_window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    bool framedIs(const QString &name) const { return framed() == name; }
    // The focused control lies inside the item named `name`.
    bool focusedWithin(const QString &name) const
    {
        for (QQuickItem *up = m_window->activeFocusItem(); up; up = up->parentItem())
            if (up->objectName() == name)
                return true;
        return false;
    }

    MpvPlayer *livePlayer() const
    {
        QQuickItem *screen = find(QStringLiteral("channelsScreen"));
        return screen ? screen->property("player").value<MpvPlayer *>() : nullptr;
    }
    QString liveAddress(int id) const
    {
        return m_provider.base() + QStringLiteral("/live/demo/demo/%1.ts").arg(id);
    }
    qint64 served(int id) { return m_provider.stats().value(QStringLiteral("live/%1").arg(id)).toInteger(); }
    bool playing(int id) const
    {
        MpvPlayer *player = livePlayer();
        return player && player->queue() == QStringList{liveAddress(id)} && player->playing();
    }
    QString shownText(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The title channel row `row` shows.
    QString rowTitle(int row) const
    {
        QQuickItem *channel = find(QStringLiteral("channelRow%1").arg(row));
        QQuickItem *title = channel ? ui().find(QStringLiteral("channelTitle"), channel) : nullptr;
        return title ? title->property("text").toString() : QStringLiteral("(row %1 not shown)").arg(row);
    }
    // The full view's info panel names channel `n` of the simulator (its list number and its title, which
    // ends in "TV n").
    bool infoPanelShows(int n) const
    {
        const QString shown = shownText(QStringLiteral("liveTitle"));
        return shown.startsWith(QStringLiteral("%1   ").arg(n)) && shown.endsWith(QStringLiteral("TV %1").arg(n));
    }
    QString sectionTitle() const { return shownText(QStringLiteral("sectionTitle")); }

    // With MIRELO_SHOTS_DIR set, the window as a picture in that folder.
    void shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("MIRELO_SHOTS_DIR");
        if (!dir.isEmpty())
            m_window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // From anywhere on the home page: the section bar holds the keys, on the first section, Live TV open,
    // its first channel selected and playing.
    void startOnLiveTv()
    {
        for (int i = 0; i < 3 && !framedIs(QStringLiteral("sectionBar")) && !framed().startsWith("section"); ++i)
            key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(framed().startsWith(QStringLiteral("section")), kWait);
        press({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down});
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("channelsScreen")), kWait);
        press({Qt::Key_Right, Qt::Key_Home});
        QTRY_VERIFY_WITH_TIMEOUT(playing(1), kWait);
        press({Qt::Key_Escape});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("section0"), kWait);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QString::number(kChannels),
                                  QStringLiteral("--movies"), QStringLiteral("8"), QStringLiteral("--series"),
                                  QStringLiteral("2"), QStringLiteral("--seasons"), QStringLiteral("2"),
                                  QStringLiteral("--episodes"), QStringLiteral("7")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        showQmlWarnings();
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().channels.size(), kChannels);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("channelsScreen")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(playing(1), kWait);
    }

    // The live screen's key map: from the section bar, which item holds the keys after each sequence.
    void liveKeyMap_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("holder");
        QTest::newRow("Down enters the category list on the open category")
            << Keys{Qt::Key_Down} << "categoryRow2";
        QTest::newRow("Up moves the category frame") << Keys{Qt::Key_Down, Qt::Key_Up} << "categoryRow1";
        QTest::newRow("Up from the first category row returns to the section bar")
            << Keys{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << "section0";
        QTest::newRow("Right goes to the channel list") << Keys{Qt::Key_Down, Qt::Key_Right} << "channelRow0";
        QTest::newRow("Up from the first channel returns to the section bar")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Up} << "section0";
        QTest::newRow("Right again goes to the panel")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right} << "catchUpButton";
        QTest::newRow("Down in the panel") << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}
                                           << "favoriteButton";
        QTest::newRow("Left from the panel back to the channels")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << "channelRow0";
        QTest::newRow("Left from the channels back to the categories")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left} << "categoryRow2";
        QTest::newRow("Escape from a list goes back to the section bar")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Escape} << "section0";
        QTest::newRow("Escape from the category list goes back to the section bar")
            << Keys{Qt::Key_Down, Qt::Key_Escape} << "section0";
        QTest::newRow("Escape on the section bar stays there") << Keys{Qt::Key_Escape} << "section0";
        QTest::newRow("Right moves along the section bar") << Keys{Qt::Key_Right, Qt::Key_Right} << "section2";
        QTest::newRow("End goes to the last channel")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_End} << QStringLiteral("channelRow%1").arg(kChannels - 1);
        QTest::newRow("Page Down moves a page of channels")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown} << "channelRow10";
        QTest::newRow("Right from a channel without recordings skips the hidden catch-up button")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right} << "favoriteButton";
    }
    void liveKeyMap()
    {
        QFETCH(Keys, keys);
        QFETCH(QString, holder);
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press(keys);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), holder, kWait);
        QVERIFY(atHome());
    }

    // The movie browser and a movie's page: from the section bar on the open Movies section, `keys`, then
    // (when `onDetail` is not empty) Enter on the framed card and `onDetail` on its page.
    void moviesKeyMap_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Keys>("onDetail");
        QTest::addColumn<QString>("holder");
        QTest::newRow("Tab from the category list reaches the covers")
            << Keys{Qt::Key_Down, Qt::Key_Tab} << Keys{} << "card0";
        QTest::newRow("Left on a movie's page with nothing framed frames its first button")
            << Keys{Qt::Key_Down, Qt::Key_Right} << Keys{Qt::Key_Left} << "detailBack";
    }
    void moviesKeyMap()
    {
        QFETCH(Keys, keys);
        QFETCH(Keys, onDetail);
        QFETCH(QString, holder);
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Right, Qt::Key_Return});
        QTRY_COMPARE_WITH_TIMEOUT(sectionTitle(), QStringLiteral("Movies"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("card0")), kWait);
        press(keys);
        if (!onDetail.isEmpty()) {
            key(Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("contentDetailScreen"), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("watchMovieButton")), kWait);
            press(onDetail);
        }
        QTRY_COMPARE_WITH_TIMEOUT(framed(), holder, kWait);
        if (!onDetail.isEmpty()) {
            key(Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
        }
    }

    // The settings tiles, four to a row: from the section bar on the open Settings section, which tile holds
    // the keys after each sequence.
    void settingsKeyMap_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("holder");
        QTest::newRow("Down enters the first tile") << Keys{Qt::Key_Down} << "settingTile0";
        QTest::newRow("Right moves along the row") << Keys{Qt::Key_Down, Qt::Key_Right} << "settingTile1";
        QTest::newRow("Down moves a row") << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Down} << "settingTile5";
        QTest::newRow("Up moves a row back")
            << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up} << "settingTile1";
        QTest::newRow("Left at the start of a row stays") << Keys{Qt::Key_Down, Qt::Key_Left} << "settingTile0";
        QTest::newRow("Right at the end of a row stays")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << "settingTile3";
        QTest::newRow("Down on the short last row goes to its last tile")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}
            << "settingTile9";
        QTest::newRow("Up from the first row returns to the section bar")
            << Keys{Qt::Key_Down, Qt::Key_Right, Qt::Key_Up} << "section4";
    }
    void settingsKeyMap()
    {
        QFETCH(Keys, keys);
        QFETCH(QString, holder);
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return});
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("settingGrid")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("section4"), kWait);
        press(keys);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), holder, kWait);
        QVERIFY(atHome());
    }

    // The arrows move the frame over the playlist tiles; the add-playlist dialog opens with the keys on its
    // first field, and Escape closes it and gives the keys back to the tile that opened it.
    void playlistTilesByKeys()
    {
        // Two playlists as the portal hands them, before the add tile.
        auto *playlists = m_window->property("playListBloc").value<PlayListBloc *>();
        playlists->updatePlayList({PlayListModel{"k1", "http://127.0.0.1:9/a.m3u", "Alpha", "", "", "general"},
                                   PlayListModel{"k2", "http://127.0.0.1:9/b.m3u", "Beta", "", "", "general"}});
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return});
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playlistTile:Beta")), kWait);
        key(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("playlistTile:Alpha"), kWait);
        press({Qt::Key_Right, Qt::Key_Right});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("addPlaylistTile"), kWait);
        key(Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("playlistTile:Beta"), kWait);
        key(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("addPlaylistTile"), kWait);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("nameInput")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(focusedWithin(QStringLiteral("nameInput")), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("nameInput")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("addPlaylistTile"), kWait);
        QVERIFY(atHome());
    }

    // Down steps through the channels at once; only the channel where the keys rest opens its stream.
    void zappingSkipsPastWithoutOpening()
    {
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        m_provider.stats(true);
        press({Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("channelRow3"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(playing(4), kWait);
        // The simulator counts a stream once it is under way.
        QTRY_COMPARE_WITH_TIMEOUT(served(4), 1, kWait);
        QCOMPARE(served(2), 0);
        QCOMPARE(served(3), 0);
        QCOMPARE(shownText(QStringLiteral("previewTitle")), rowTitle(3));
    }

    // Enter opens the full view; there Up and Down are the volume, Page Down zaps, typed digits tune a
    // channel by its number, Backspace goes back to the one before, a media key pauses, and Escape leaves.
    void fullViewByKeys()
    {
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("topBar")), kWait);
        QQuickItem *video = find(QStringLiteral("channelVideo"));
        QCOMPARE(video->width(), qreal(m_window->width()));

        const double volume = livePlayer()->volume();
        key(Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(livePlayer()->volume() < volume, kWait);
        key(Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(livePlayer()->volume(), volume, kWait);
        QVERIFY(playing(1));

        key(Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(playing(2), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(infoPanelShows(2), kWait);

        press({Qt::Key_1, Qt::Key_1});
        QCOMPARE(shownText(QStringLiteral("numberEntryText")), QStringLiteral("11"));
        shot(QStringLiteral("keys-number-entry"));
        QTRY_VERIFY_WITH_TIMEOUT(playing(11), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("numberEntry")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(infoPanelShows(11), kWait);

        key(Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(playing(2), kWait);
        key(Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(playing(11), kWait);

        // A number no channel has: a message, and the channel stays.
        press({Qt::Key_9, Qt::Key_9, Qt::Key_Return});
        QTRY_VERIFY_WITH_TIMEOUT(shownText(QStringLiteral("toastText")).contains(QStringLiteral("99")), kWait);
        QVERIFY(playing(11));

        // Typed digits are dropped with Escape, which leaves the full view only on its second press.
        press({Qt::Key_5, Qt::Key_Escape});
        QVERIFY(!find(QStringLiteral("numberEntry")));
        QVERIFY(!find(QStringLiteral("topBar")));

        mediaKey(Qt::Key_MediaTogglePlayPause);
        QTRY_VERIFY_WITH_TIMEOUT(!livePlayer()->playing(), kWait);
        mediaKey(Qt::Key_MediaTogglePlayPause);
        QTRY_VERIFY_WITH_TIMEOUT(livePlayer()->playing(), kWait);

        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("topBar")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("channelRow10"), kWait);
        QVERIFY(playing(11));
        // Escape goes back a level at a time and never leaves an empty window.
        press({Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("section0"), kWait);
        QVERIFY(atHome());
        QVERIFY(find(QStringLiteral("channelsScreen")));
    }

    // Digits typed on the lists tune too, by the shown number, after a short pause.
    void digitsOnTheLists()
    {
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Down, Qt::Key_Right, Qt::Key_7});
        QCOMPARE(shownText(QStringLiteral("numberEntryText")), QStringLiteral("7"));
        QTRY_VERIFY_WITH_TIMEOUT(playing(7), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("channelRow6"), kWait);
        QCOMPARE(shownText(QStringLiteral("previewTitle")), rowTitle(6));
    }

    // A cover card opened by keys alone; Escape comes back to the same card, the only one highlighted.
    void coverCardByKeys()
    {
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Right, Qt::Key_Return});
        QTRY_COMPARE_WITH_TIMEOUT(sectionTitle(), QStringLiteral("Movies"), kWait);
        press({Qt::Key_Down});
        QTRY_VERIFY_WITH_TIMEOUT(framed().startsWith(QStringLiteral("categoryRow")), kWait);
        press({Qt::Key_Right});
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("card1")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("card0"), kWait);
        press({Qt::Key_Right});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("card1"), kWait);
        shot(QStringLiteral("keys-cover-grid"));
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("contentDetailScreen"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("card1"), kWait);
        int highlighted = 0;
        for (int i = 0; i < 8; ++i)
            if (QQuickItem *card = find(QStringLiteral("card%1").arg(i)))
                highlighted += card->property("highlighted").toBool() ? 1 : 0;
        QCOMPARE(highlighted, 1);
        // Up from the grid's first row returns to the section bar, on the open section.
        key(Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("section1"), kWait);
    }

    // Every episode of a season is reached with the arrows, scrolled into sight, and plays with Enter.
    void episodesByKeys()
    {
        startOnLiveTv();
        if (QTest::currentTestFailed())
            return;
        press({Qt::Key_Right, Qt::Key_Right, Qt::Key_Return});
        QTRY_COMPARE_WITH_TIMEOUT(sectionTitle(), QStringLiteral("Series"), kWait);
        press({Qt::Key_Down, Qt::Key_Right});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("card0"), kWait);
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("contentDetailScreen"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("episodButton0")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
        for (int i = 0; i < 12 && framed() != QLatin1String("episodButton0"); ++i)
            key(Qt::Key_Right);
        QCOMPARE(framed(), QStringLiteral("episodButton0"));
        press({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("episodButton3"), kWait);
        // The fourth episode lies wholly inside the row's visible part.
        QQuickItem *row = find(QStringLiteral("episodRow"));
        QQuickItem *fourth = find(QStringLiteral("episodButton3"));
        QTRY_VERIFY_WITH_TIMEOUT(row->mapFromItem(fourth, QPointF(fourth->width(), 0)).x() <= row->width() + 0.5 &&
                                     row->mapFromItem(fourth, QPointF(0, 0)).x() >= -0.5,
                                 kWait);
        press({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("episodButton6"), kWait);
        shot(QStringLiteral("keys-last-episode"));
        press({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left});
        QTRY_COMPARE_WITH_TIMEOUT(framed(), QStringLiteral("episodButton3"), kWait);
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("playerScreen"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
        key(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("contentDetailScreen"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
    }

    // "?" or F1 show the key list over any page; Escape or the same key close it.
    void keyHelp()
    {
        key(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("keyHelpTitle")), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("keyHelpTitle")), kWait);
        QTest::keyClick(m_window, '?');
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("keyHelpTitle")), kWait);
        key(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("keyHelpTitle")), kWait);
        QVERIFY(atHome());
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
