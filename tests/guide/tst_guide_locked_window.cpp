/*
 * Drives the real window against a simulated provider, signed in and showing Live TV with the
 * "all" category selected. Each data row first tunes the unlocked row 0, then opens the guide with
 * G, moves its cursor onto a locked row that has both recordings and a guide id, and presses
 * Enter. It then either types the parental lock's code or cancels. Items are found by object name,
 * and the controller, player and grid are read from their QML properties. Because of that, each
 * helper works only while its screen is shown.
 */
#include "window_test.h"

#include "app/service_registry.h"
#include "channels/channel_list_model.h"
#include "channels/channels_screen_controller.h"
#include "guide/guide_grid.h"
#include "guide/guide_rows.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/util/parental_lock.h"
#include "widgets/category_list_model.h"
#include "wait.h"

#include <QPointer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported like this, or the window's QML modules would not resolve.
Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {
// The timeout in milliseconds (30 s) for every polled check in this file.
constexpr int kWait = 30000;
}

// What the guide opens for a channel that asks for the PIN (its programme on air in full view, a recording)
// asks for the PIN first, as the channel's row in the list does; Cancel keeps the guide as it was.
class TestGuideLockedWindow : public WindowTest {
    Q_OBJECT

    QQuickItem *screen() const { return ui().find(QStringLiteral("channelsScreen")); }
    // This returns null until the channels screen exists, so initTestCase can poll it.
    ChannelsScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    // Unlike controller(), these read straight from their screen, so call them only while that
    // screen is shown.
    MpvPlayer *player() const { return screen()->property("player").value<MpvPlayer *>(); }
    QQuickItem *guideScreen() const { return ui().find(QStringLiteral("guideScreen")); }
    GuideGrid *grid() const { return guideScreen()->property("grid").value<GuideGrid *>(); }
    // The PIN question counts as open exactly while its field exists.
    bool pinAsked() const { return ui().find(QStringLiteral("pinField")) != nullptr; }

    // This returns false while the categories have no "all" entry yet, so the caller retries it
    // until the list has loaded.
    bool selectAllChannels()
    {
        CategoryListModel *categories = controller()->categories();
        for (int row = 0; row < categories->count(); ++row) {
            if (categories->idAt(row) == QLatin1String("all")) {
                controller()->selectCategory(row);
                return true;
            }
        }
        return false;
    }

    // A row whose opening asks for the PIN, with recordings and a guide.
    int lockedRecordingRow() const
    {
        // Returns the first row that asks for the PIN, has an archive and has a non-empty guide
        // id. It returns -1 when the list holds none yet, which the caller polls past.
        ChannelListModel *rows = controller()->channels();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const ChannelRef channel = rows->recordAt(row);
            if (controller()->rowAsksPin(row) && channel->tvArchive() && !channel->tvgId().isEmpty())
                return row;
        }
        return -1;
    }

    // The guide opened with G and the cursor on `row`'s programme on air, or on one of its recordings.
    void openGuideOn(int row, bool onAir)
    {
        // The screen needs focus so that G reaches it and opens the guide.
        screen()->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
        // The cursor moves one row per key, with at most 200 presses. The comparison below fails
        // the test if the row was never reached.
        for (int step = 0; step < 200 && grid()->currentRow() != row; ++step)
            QTest::keyClick(m_window, grid()->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(grid()->currentRow(), row);
        // Home brings the cursor to the programme on air, which is where the on-air case stops.
        QTest::keyClick(m_window, Qt::Key_Home);
        if (onAir)
            return;
        // Left steps to earlier programmes, up to five presses in all, until the cell under the
        // cursor reports itself playable.
        QTest::keyClick(m_window, Qt::Key_Left);
        for (int step = 0; step < 4 && !grid()->current().value(QStringLiteral("playable")).toBool(); ++step)
            QTest::keyClick(m_window, Qt::Key_Left);
        QVERIFY(grid()->current().value(QStringLiteral("playable")).toBool());
    }

    // Enter on the guide's cursor asks for the PIN; the right one or Cancel closes the question.
    void answerPin(bool rightPin)
    {
        // Typing can only start once the field both exists and holds focus.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("pinField")) &&
                                     ui().find(QStringLiteral("pinField"))->hasActiveFocus(),
                                 kWait);
        if (rightPin) {
            // The right answer is the lock's current code, taken from the registry.
            ui().type(ui().find(QStringLiteral("pinField")),
                      ServiceRegistry::instance().get<ParentalLock>().code());
            QTest::keyClick(m_window, Qt::Key_Return);
        } else {
            ui().click(ui().find(QStringLiteral("pinCancel")));
        }
        // Both answers must close the question before the caller checks what opened.
        QTRY_VERIFY_WITH_TIMEOUT(!pinAsked(), kWait);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        // On failure, the reason is printed with the test result.
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        // Enough channels for the simulator to make an adult category.
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QStringLiteral("120")}));
        // An empty string means the sign-in worked; anything else is the failure to report.
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        showQmlWarnings();
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        navigator()->openHome();
        // Each wait covers a later stage: the screen's controller, then the guide's database, then
        // the "all" category.
        QTRY_VERIFY_WITH_TIMEOUT(controller(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!GuideRows::instance()->databasePath().isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(selectAllChannels(), kWait);
    }

    void openingAsksThePin_data()
    {
        // Four rows cover both targets, the programme on air and a recording, each with both
        // answers.
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<bool>("rightPin");
        QTest::newRow("recording, cancelled") << false << false;
        QTest::newRow("recording, right PIN") << false << true;
        QTest::newRow("on air, cancelled") << true << false;
        QTest::newRow("on air, right PIN") << true << true;
    }
    void openingAsksThePin()
    {
        QFETCH(bool, onAir);
        QFETCH(bool, rightPin);
        int locked = -1;
        // The assignment sits inside the retried condition, so the lookup repeats until the list
        // holds such a row.
        QTRY_VERIFY_WITH_TIMEOUT((locked = lockedRecordingRow()) >= 0, kWait);
        const QString lockedId = controller()->channels()->idAt(locked);
        // Each row starts from an unlocked channel on the lists.
        QVERIFY(!controller()->rowAsksPin(0));
        // Playing row 0 gives a known channel to compare against. Any later move to the locked
        // channel then shows up as a change.
        controller()->tuneRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->playingChannelId(), controller()->channels()->idAt(0), kWait);
        const QString before = controller()->channelId();
        QVERIFY(before != lockedId);

        openGuideOn(locked, onAir);
        answerPin(rightPin);
        if (!rightPin) {
            // Nothing opened: the guide keeps the keys and Live TV its channel.
            QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
            QVERIFY(atHome());
            QVERIFY(!controller()->fullView());
            QCOMPARE(controller()->channelId(), before);
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
            QCOMPARE(controller()->channelId(), before);
            return;
        }
        // With the right PIN, the programme on air opens the locked channel in full view. Escape
        // then leaves full view.
        if (onAir) {
            QTRY_VERIFY_WITH_TIMEOUT(controller()->fullView(), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(controller()->playingChannelId(), lockedId, kWait);
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!controller()->fullView(), kWait);
            return;
        }
        // The recording opens its own page with its own player. The QPointers become null once
        // those objects are destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("catchUpPlayerScreen"), kWait);
        const QPointer<QQuickItem> page = topPage();
        const QPointer<MpvPlayer> own = page->property("player").value<MpvPlayer *>();
        QTRY_VERIFY_WITH_TIMEOUT(own && own->playing(), kWait);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(guideScreen() && guideScreen()->hasActiveFocus(), kWait);
        // A null page means the page really went away, and was not just hidden behind the guide.
        QTRY_VERIFY_WITH_TIMEOUT(!page, kWait);
        // Back on the guide, the recording's channel is selected beneath it, without a second question.
        QVERIFY(!pinAsked());
        QCOMPARE(controller()->channelId(), lockedId);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!guideScreen(), kWait);
        QVERIFY(!pinAsked());
        // Once the guide closes, Live TV plays the locked channel. The failure message shows the
        // player's queue and its error text.
        QTRY_COMPARE_WITH_TIMEOUT(controller()->playingChannelId(), lockedId, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(player()->playing(),
                                  qPrintable(player()->queue().join(' ') + " | " + player()->errorText()),
                                  kWait);
    }
};

QTEST_MAIN(TestGuideLockedWindow)
#include "tst_guide_locked_window.moc"
