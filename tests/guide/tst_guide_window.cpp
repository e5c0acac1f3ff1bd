#include "window_test.h"

#include "channels/channels_screen_controller.h"
#include "guide/guide_grid.h"
#include "guide/guide_rows.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "wait.h"

#include <QDateTime>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {
constexpr int kWait = 30000;
}

// The programme guide in the program's window, signed in to the simulator's account: its xmltv.php guide
// is imported by itself, channel rows show the programme on air, and the guide screen opens with G, moves
// with the arrow keys and plays the channel on air with Enter.
class TestGuideWindow : public WindowTest {
    Q_OBJECT

    QQuickItem *screen() const { return ui().find(QStringLiteral("channelsScreen")); }
    ChannelsScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    MpvPlayer *player() const { return screen()->property("player").value<MpvPlayer *>(); }
    QQuickItem *guideScreen() const { return ui().find(QStringLiteral("guideScreen")); }
    GuideGrid *grid() const { return guideScreen()->property("grid").value<GuideGrid *>(); }

    void openGuideWithG()
    {
        QVERIFY(screen()->hasActiveFocus() || (screen()->forceActiveFocus(), true));
        QTest::keyClick(m_window, Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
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
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("guideCell%1_0").arg(grid()->currentRow())), kWait);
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
};

QTEST_MAIN(TestGuideWindow)
#include "tst_guide_window.moc"
