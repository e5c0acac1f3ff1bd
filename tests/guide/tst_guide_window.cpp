#include "window_test.h"

#include "channels/channels_screen_controller.h"
#include "guide/guide_grid.h"
#include "guide/guide_rows.h"
#include "channels/channel_list_model.h"
#include "models/play_address.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "app/service_registry.h"
#include "widgets/category_list_model.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "wait.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {
constexpr int kWait = 30000;
}

// The programme guide in the program's window, signed in to the simulator's account: its xmltv.php guide
// is imported by itself, channel rows show the programme on air, and the guide screen opens with G, moves
// with the arrow keys, plays the channel on air with Enter and a recorded programme in the catch-up view;
// then the same for the simulator's plain playlist, whose header names its guide.
class TestGuideWindow : public WindowTest {
    Q_OBJECT

    QQuickItem *screen() const { return ui().find(QStringLiteral("channelsScreen")); }
    ChannelsScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    MpvPlayer *player() const { return screen()->property("player").value<MpvPlayer *>(); }
    QQuickItem *guideScreen() const { return ui().find(QStringLiteral("guideScreen")); }
    // The picture of a row's programmes.
    QQuickItem *strip(int row) const { return ui().find(QStringLiteral("guideStrip%1").arg(row)); }
    // The programmes a row's picture shows, by start, with the scene's x of each start.
    QMap<qint64, double> drawnStarts(int row) const
    {
        QMap<qint64, double> found;
        QQuickItem *shown = strip(row);
        QVariantList starts;
        if (!shown || !QMetaObject::invokeMethod(shown, "starts", Q_RETURN_ARG(QVariantList, starts)))
            return found;
        for (const QVariant &start : starts) {
            qreal x = 0;
            QMetaObject::invokeMethod(shown, "xOf", Q_RETURN_ARG(qreal, x), Q_ARG(qint64, start.toLongLong()));
            found.insert(start.toLongLong(), shown->mapToScene(QPointF(x, 0)).x());
        }
        return found;
    }
    GuideGrid *grid() const { return guideScreen()->property("grid").value<GuideGrid *>(); }

    void openGuideWithG()
    {
        QVERIFY(screen()->hasActiveFocus() || (screen()->forceActiveFocus(), true));
        QTest::keyClick(m_window, Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
    }

    // The category `id` chosen on the live screen; false when the screen lists no such category.
    bool selectCategory(const QString &id)
    {
        CategoryListModel *categories = controller()->categories();
        for (int row = 0; row < categories->count(); ++row) {
            if (categories->idAt(row) == id) {
                controller()->selectCategory(row);
                return true;
            }
        }
        return false;
    }

    // The cursor to `row` with the arrow keys, then to the programme on air and `back` programmes before it.
    void cursorTo(int row, int back)
    {
        for (int step = 0; step < 20 && grid()->currentRow() != row; ++step)
            QTest::keyClick(m_window, grid()->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(grid()->currentRow(), row);
        QTest::keyClick(m_window, Qt::Key_Home);
        QCOMPARE(grid()->current().value(QStringLiteral("when")).toString(), QStringLiteral("now"));
        for (int step = 0; step < back; ++step)
            QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(grid()->current().value(QStringLiteral("when")).toString(), QStringLiteral("past"));
    }

    // Enter on the cursor's programme opens the catch-up view; its own player asks for `address` and shows
    // pictures. Escape comes back to the guide on that programme, with its channel selected on the lists;
    // Escape again comes back to the lists, the preview playing again.
    void enterPlaysTheRecording(const QString &address)
    {
        const QPointer<MpvPlayer> preview = player();
        const int row = grid()->currentRow();
        const qint64 start = grid()->currentStart();
        const QString channelId = controller()->channels()->idAt(row);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
        // The page on top of the stack: a catch-up page popped earlier can still be sliding out, and a
        // search by name could find that one, which goes away in the middle of the checks.
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("catchUpPlayerScreen"), kWait);
        const QPointer<QQuickItem> page = topPage();
        const QPointer<MpvPlayer> own = page->property("player").value<MpvPlayer *>();
        QVERIFY(own && preview && own != preview);
        QTRY_COMPARE_WITH_TIMEOUT(own ? own->queue() : QStringList{QStringLiteral("(player gone)")},
                                  QStringList{address}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(own && own->playing() && own->position() > 0.5, kWait);
        // The preview lets its stream go meanwhile, and nothing reopens the live address over the recording.
        QTRY_VERIFY_WITH_TIMEOUT(preview && preview->queue().isEmpty(), kWait);
        QVERIFY(own);
        QCOMPARE(own->queue(), QStringList{address});
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
        QCOMPARE(grid()->currentRow(), row);
        QCOMPARE(grid()->currentStart(), start);
        QCOMPARE(controller()->channelId(), channelId);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
        QCOMPARE(controller()->channelId(), channelId);
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 1, kWait);
        // Gone once its slide out ends, so that the next case meets only a page of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!page, kWait);
        // The page stack takes no clicks until its transition back to the lists has run.
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("stack"))->property("busy").toBool(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(controller() && controller()->screenActive(), kWait);
        if (!controller()->channelId().isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!player()->queue().isEmpty(), kWait);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QStringLiteral("12")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        showQmlWarnings();
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().channels.size(), 12);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(controller(), kWait);
        // The account's guide arrives without being asked for.
        QTRY_VERIFY_WITH_TIMEOUT(!GuideRows::instance()->databasePath().isEmpty(), kWait);
    }

    // Each row shows the title of the programme on air and a progress line.
    void rowsShowTheProgrammeOnAir()
    {
        QQuickItem *title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = ui().find(QStringLiteral("channelNowTitle"))) &&
                                     !title->property("text").toString().isEmpty(),
                                 kWait);
        QQuickItem *progress = ui().find(QStringLiteral("channelNowProgress"));
        QVERIFY(progress && progress->isVisible());
        QVERIFY(progress->width() > 0);
    }

    // G opens the grid on the selected channel at the present; the arrow keys move between programmes and
    // rows; Escape comes back with the same channel selected.
    void keysMoveThroughTheGrid()
    {
        const QString selected = controller()->channelId();
        openGuideWithG();
        QTRY_COMPARE_WITH_TIMEOUT(grid()->currentRow(), std::max(controller()->channelRow(), 0), kWait);
        // Down to a channel the guide has programmes for (the simulator leaves some without).
        for (int step = 0; step < 6 && grid()->current().value(QStringLiteral("when")) != QStringLiteral("now");
             ++step)
            QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(grid()->current().value(QStringLiteral("when")).toString(), QStringLiteral("now"));
        QTRY_VERIFY_WITH_TIMEOUT(strip(grid()->currentRow()) &&
                                     strip(grid()->currentRow())->property("count").toInt() > 0,
                                 kWait);
        QVERIFY(ui().find(QStringLiteral("guideNowLine"))); // the driver finds visible items only

        const qint64 onAir = grid()->current().value(QStringLiteral("start")).toLongLong();
        QTest::keyClick(m_window, Qt::Key_Right);
        QVERIFY(grid()->current().value(QStringLiteral("start")).toLongLong() > onAir);
        QCOMPARE(grid()->current().value(QStringLiteral("when")).toString(), QStringLiteral("future"));
        QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(grid()->current().value(QStringLiteral("start")).toLongLong(), onAir);
        const int row = grid()->currentRow();
        QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(grid()->currentRow(), row + 1);
        QTest::keyClick(m_window, Qt::Key_Up);
        QCOMPARE(grid()->currentRow(), row);

        // Enter on a future programme tells about it.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("guideDetails")), kWait);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!ui().find(QStringLiteral("guideDetails")));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
        QCOMPARE(controller()->channelId(), selected);
        QVERIFY(!controller()->fullView());
    }

    // Enter on the programme on air of another row plays that channel in the full view.
    void enterOnNowPlaysTheChannel()
    {
        openGuideWithG();
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Home);
        const int row = grid()->currentRow();
        QCOMPARE(grid()->current().value(QStringLiteral("when")).toString(), QStringLiteral("now"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->fullView(), kWait);
        const QString id = controller()->channels()->idAt(row);
        QCOMPARE(controller()->channelId(), id);
        QTRY_VERIFY_WITH_TIMEOUT(player()->queue() == QStringList{m_provider.base() + "/live/demo/demo/" + id +
                                                                  ".ts"} &&
                                     player()->playing(),
                                 kWait);
        controller()->closeFullView();
    }

    // A past programme of a channel the provider records is marked and plays the provider's recording.
    void enterOnARecordedProgrammePlaysIt()
    {
        QVERIFY(selectCategory(QStringLiteral("all")));
        ChannelListModel *rows = controller()->channels();
        int target = -1;
        for (int row = 0; row < rows->rowCount() && target < 0; ++row) {
            if (rows->recordAt(row)->tvArchive() && !rows->recordAt(row)->tvgId().isEmpty())
                target = row;
        }
        QVERIFY(target >= 0);
        const ChannelRef channel = rows->recordAt(target);
        openGuideWithG();
        cursorTo(target, 2);
        // The provider leaves some programmes out of its recordings, and says so in the channel's own guide.
        for (int step = 0; step < 2 && !grid()->current().value(QStringLiteral("playable")).toBool(); ++step)
            QTest::keyClick(m_window, Qt::Key_Left);
        QVERIFY(grid()->current().value(QStringLiteral("playable")).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(strip(target) && strip(target)->property("marked").toInt() > 0, kWait);
        const qint64 start = grid()->current().value(QStringLiteral("start")).toLongLong();
        const QString startText = play_address::catchUpStartText(start - contentBloc().state().account.clockOffset());
        m_provider.stats(true);
        enterPlaysTheRecording(m_provider.base() +
                               "/streaming/timeshift.php?username=demo&password=demo&stream=" +
                               channel->id() + "&start=" + startText + "&duration=60");
        const QJsonObject stats = m_provider.stats();
        QVERIFY(stats.value("timeshift").toInt() >= 1);
        QCOMPARE(stats.value("timeshift/" + startText).toInt(), stats.value("timeshift").toInt());
    }

    // The plain playlist: its header's guide is imported, and a channel whose entry names an address
    // template for recordings plays the recording its template makes.
    void m3uEntryPlaysItsRecording()
    {
        const QString playlist = m_provider.base() + QStringLiteral("/playlists/world.m3u");
        bounded::waitFor(contentBloc().loadContents(ProviderAccount::m3u(playlist)));
        QCOMPARE(contentBloc().state().channels.size(), 7);
        // The playlist's first channel (id "0", which no account channel has) has its guide.
        QTRY_VERIFY_WITH_TIMEOUT(!GuideRows::instance()->now(QStringLiteral("0")).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(controller() && selectCategory(QStringLiteral("World News")), kWait);
        int target = -1;
        QTRY_VERIFY_WITH_TIMEOUT((target = controller()->channels()->indexOfId(QStringLiteral("0"))) >= 0, kWait);
        openGuideWithG();
        cursorTo(target, 2);
        QVERIFY(grid()->current().value(QStringLiteral("playable")).toBool());
        const qint64 start = grid()->current().value(QStringLiteral("start")).toLongLong();
        m_provider.stats(true);
        enterPlaysTheRecording(m_provider.base() + "/world/archive/1.ts?start=" + QString::number(start) +
                               "&duration=3600");
        QVERIFY(m_provider.stats().value(QStringLiteral("world/catchup/1/%1").arg(start)).toInt() >= 1);
    }

    // The guide screen's shift: kept in the playlist's store, and the guide read again with it, so that
    // another programme is on air.
    void shiftFromTheGuideScreen()
    {
        const QString before = GuideRows::instance()->now(QStringLiteral("0")).value("title").toString();
        QVERIFY(!before.isEmpty());
        openGuideWithG();
        ui().click(ui().find(QStringLiteral("guideShiftLater")));
        QCOMPARE(GuideRows::instance()->shiftHours(), 1.0);
        QCOMPARE(ui().find(QStringLiteral("guideShift"))->property("text").toString().right(5),
                 QStringLiteral("+1:00"));
        QCOMPARE(ServiceRegistry::instance().get<StorageRepository>().getStringData(store_keys::guideShift),
                 QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(GuideRows::instance()->now(QStringLiteral("0")).value("title").toString() != before,
                                 kWait);
        ui().click(ui().find(QStringLiteral("guideShiftEarlier")));
        QCOMPARE(GuideRows::instance()->shiftHours(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(GuideRows::instance()->now(QStringLiteral("0")).value("title").toString(), before,
                                  kWait);
        ui().click(ui().find(QStringLiteral("guideClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
    }

    // A row's programmes move with the scrolled day, and afterwards the row holds what the guide has for the
    // hours in view, as it does on another day. A click on a later programme tells about it.
    void rowsFollowTheScrolledDay()
    {
        openGuideWithG();
        const int row = controller()->channels()->indexOfId(QStringLiteral("0"));
        QVERIFY(row >= 0);
        for (int step = 0; step < 20 && grid()->currentRow() != row; ++step)
            QTest::keyClick(m_window, grid()->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(m_window, Qt::Key_Home);
        QQuickItem *guide = guideScreen();
        const auto cells = [&] { return drawnStarts(row); };
        const auto holdsTheWindow = [&] {
            QList<qint64> expected;
            for (const GuideCell &cell : grid()->cellsOf(row, guide->property("windowFrom").toLongLong(),
                                                          guide->property("windowTo").toLongLong()))
                expected.append(cell.start);
            return cells().keys() == expected;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!cells().isEmpty() && holdsTheWindow(), kWait);
        const qint64 onAir = grid()->currentStart();
        QVERIFY(cells().contains(onAir));
        const double onAirX = cells().value(onAir);

        const double minute = guide->property("minuteWidth").toDouble();
        const double scrolled = guide->property("scrollX").toDouble();
        QMap<qint64, double> previous = cells();
        double previousBy = 0;
        for (const double by : {30.0, 4 * 60.0, 0.0}) {
            guide->setProperty("scrollX", scrolled + by * minute);
            QTRY_VERIFY_WITH_TIMEOUT(holdsTheWindow(), kWait);
            // The programmes that stayed moved with the day.
            const QMap<qint64, double> now = cells();
            for (auto cell = now.cbegin(); cell != now.cend(); ++cell) {
                if (previous.contains(cell.key()))
                    QCOMPARE(cell.value(), previous.value(cell.key()) - (by - previousBy) * minute);
            }
            previous = now;
            previousBy = by;
        }
        const QMap<qint64, double> after = cells();
        QCOMPARE(after.value(onAir), onAirX);

        // The first programme after the one on air, clicked near its start, which is in view, as its middle
        // may not be.
        const auto later = after.upperBound(onAir);
        QVERIFY(later != after.cend());
        const double rowMiddle = strip(row)->mapToScene(QPointF(0, strip(row)->height() / 2)).y();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPointF(later.value() + 12, rowMiddle).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("guideDetails")), kWait);
        QCOMPARE(grid()->currentStart(), later.key());
        QTest::keyClick(m_window, Qt::Key_Escape);
        // Other days: the row's picture takes their programmes.
        for (const Qt::Key day : {Qt::Key_PageUp, Qt::Key_PageDown}) {
            QTest::keyClick(m_window, day);
            QTRY_VERIFY_WITH_TIMEOUT(holdsTheWindow() && !cells().isEmpty(), kWait);
        }
        QVERIFY(cells().contains(onAir));
        QCOMPARE(cells().value(onAir), onAirX);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
    }
};

QTEST_MAIN(TestGuideWindow)
#include "tst_guide_window.moc"
