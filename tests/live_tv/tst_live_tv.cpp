#include "window_test.h"
#include "picture_checks.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "blocs/parental/locked_categories.h"
#include "channels/channel_playback.h"
#include "channels/channels_screen_controller.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/content/content_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/user_marks.h"
#include "shared/config/app_values.h"
#include "stream_fault_switch.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;
// ListView.Beginning
constexpr int kBeginning = 0;
// The simulator's wall clock runs this far ahead of ours (another time zone).
constexpr qint64 kZone = 2 * 3600;

using picture_checks::clipColour;
using picture_checks::near;

} // namespace

// The Live TV section of the program's window against the simulator's endless live channels, its guide and
// its recordings.
class TestLiveTv : public WindowTest {
    Q_OBJECT

    StorageRepository &storage() { return ServiceRegistry::instance().get<StorageRepository>(); }
    QQuickItem *screen() const { return ui().find(QStringLiteral("channelsScreen")); }
    ChannelsScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    MpvPlayer *player() const { return screen()->property("player").value<MpvPlayer *>(); }
    QAbstractItemModel *channels() const { return controller()->channels(); }
    QString channelAt(int row) const { return controller()->channels()->idAt(row); }
    QString liveAddress(const QString &id) const
    {
        return m_provider.base() + "/live/demo/demo/" + id + ".ts";
    }
    qint64 served(const QString &what) { return m_provider.stats().value(what).toInteger(); }

    // Clicks the channel row `row` (scrolled into view first).
    void clickChannel(int row)
    {
        QQuickItem *list = ui().find(QStringLiteral("channelList"));
        QVERIFY(
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, kBeginning)));
        QQuickItem *item = nullptr;
        QVERIFY(
            waitUntil([&] { return (item = ui().find(QStringLiteral("channelRow%1").arg(row))) != nullptr; },
                      std::chrono::milliseconds(kWait)));
        ui().click(item);
    }

    // Selects channel `row` and waits until its preview plays and its guide is in.
    void preview(int row)
    {
        const QString id = channelAt(row);
        // A click while the rows are being laid out again (after a category or lock change) can miss.
        for (int attempt = 0; attempt < 3 && controller()->channelId() != id; ++attempt) {
            clickChannel(row);
            (void)waitUntil([&] { return controller()->channelId() == id; }, std::chrono::milliseconds(3000));
        }
        QCOMPARE(controller()->channelId(), id);
        QTRY_VERIFY_WITH_TIMEOUT(player()->queue() == QStringList{liveAddress(id)} && player()->playing(),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->programsLoaded(), kWait);
    }

    // With MIRELO_SHOTS_DIR set, the window as a picture in that folder, to look at.
    void shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("MIRELO_SHOTS_DIR");
        if (!dir.isEmpty())
            m_window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // The colour at the top middle of the picture in the preview (away from the number and the counter).
    QColor previewColour() const
    {
        return picture_checks::topColour(m_window, ui().find(QStringLiteral("channelVideo")));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QStringLiteral("12"),
                                  QStringLiteral("--zone-offset"), QString::number(kZone)}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        // What the login works out from the simulator's clock: its wall clock is kZone ahead.
        ProviderAccount::Fields account = m_provider.account().fields();
        account.clockOffset = -kZone;
        bounded::waitFor(contentBloc().loadContents(ProviderAccount(account)));
        QCOMPARE(contentBloc().state().channels.size(), 12);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(controller(), kWait);
    }

    void cleanup() { m_provider.stats(true); }

    // With the player API and nothing chosen before, "all" (the third row) is selected and its first channel
    // plays in the preview: its own picture, one live request. The excerpt is the programme on air and the
    // three after it. A search narrows the list while the preview keeps its channel.
    void defaultSelectionAndSearch()
    {
        QCOMPARE(controller()->categoryRow(), 2);
        QCOMPARE(controller()->categories()->idAt(2), QStringLiteral("all"));
        QCOMPARE(channels()->rowCount(), 12);
        const QString first = channelAt(0);
        QCOMPARE(controller()->channelId(), first);
        QCOMPARE(controller()->channelRow(), 0);
        preview(0);
        QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), clipColour(first.toInt())), kWait);
        shot(QStringLiteral("live-preview"));
        QCOMPARE(served("live/" + first), 1);

        QCOMPARE(controller()->excerpt()->count(), 4);
        QVERIFY(ui().find(QStringLiteral("excerptRow3")));
        QCOMPARE(controller()->excerpt()->data(controller()->excerpt()->index(0),
                                               ProgramListModel::HighlightedRole),
                 true);
        // The first excerpt row is the programme on air: it began within the last hour.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 start = controller()->excerpt()->at(0)->startTime.toLongLong();
        QVERIFY(start <= now && now - start < 3600);

        ui().type(ui().find(QStringLiteral("channelSearch")), QStringLiteral("tv 1"));
        // "TV 1", "TV 10", "TV 11", "TV 12".
        QTRY_COMPARE_WITH_TIMEOUT(channels()->rowCount(), 4, kWait);
        QCOMPARE(controller()->channelId(), first);
        QCOMPARE(player()->queue(), QStringList{liveAddress(first)});
        // Escape on the lists: the category goes back to the default, the search is cleared, the page stays.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(channels()->rowCount(), 12, kWait);
        QCOMPARE(contentBloc().state().searchTitle, QString());
        QVERIFY(controller()->screenActive());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(controller()->channelId(), first);
    }

    // A hidden category is not listed; "all" is still the third row.
    void lockedCategoryLeftOut()
    {
        const QList<CategoryPtr> categories = contentBloc().state().channelCategories;
        const QString hidden = categories.last()->id;
        QVERIFY(controller()->categories()->indexOfId(hidden) >= 0);
        const int before = controller()->categories()->count();
        lockedCategories().lock({hidden});
        QTRY_COMPARE_WITH_TIMEOUT(controller()->categories()->count(), before - 1, kWait);
        QCOMPARE(controller()->categories()->indexOfId(hidden), -1);
        QCOMPARE(controller()->categoryRow(), 2);
        QCOMPARE(controller()->categories()->idAt(2), QStringLiteral("all"));
        lockedCategories().lock({});
        QTRY_COMPARE_WITH_TIMEOUT(controller()->categories()->count(), before, kWait);
    }

    // One click previews, a second opens the full view over the whole window (top bar hidden) without a new
    // request; Escape comes back with the channel still playing. The full view records the channel watched.
    void fullViewKeepsTheStream()
    {
        preview(1);
        const QString id = channelAt(1);
        clickChannel(1);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->fullView(), kWait);
        QVERIFY(!ui().find(QStringLiteral("topBar")));
        QQuickItem *video = ui().find(QStringLiteral("channelVideo"));
        QCOMPARE(video->width(), qreal(m_window->width()));
        QCOMPARE(video->height(), qreal(m_window->height()));
        QVERIFY(storage().marks().watched(ContentsType::channel).contains(id));
        const int drawn = video->property("framesDrawn").toInt();
        QTRY_VERIFY_WITH_TIMEOUT(video->property("framesDrawn").toInt() > drawn + 10, kWait);
        shot(QStringLiteral("live-full-view"));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->fullView(), kWait);
        QVERIFY(ui().find(QStringLiteral("topBar")));
        QVERIFY(controller()->screenActive());
        QCOMPARE(controller()->channelId(), id);
        QVERIFY(player()->playing());
        QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), clipColour(id.toInt())), kWait);
        QCOMPARE(player()->queue(), QStringList{liveAddress(id)});
        // One request for the preview, the full view and the way back.
        QCOMPARE(served("live/" + id), 1);
    }

    // Channel up on the first and down on the last do nothing; a step plays the next channel and records it.
    void stepsWithoutWrapAround()
    {
        preview(0);
        controller()->onSkip(false);
        QCOMPARE(controller()->channelId(), channelAt(0));
        controller()->onSkip(true);
        const QString second = channelAt(1);
        QCOMPARE(controller()->channelId(), second);
        QTRY_COMPARE_WITH_TIMEOUT(player()->queue(), QStringList{liveAddress(second)}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(storage().marks().watched(ContentsType::channel).contains(second), kWait);

        const int last = channels()->rowCount() - 1;
        preview(last);
        controller()->onSkip(true);
        QCOMPARE(controller()->channelId(), channelAt(last));
        QCOMPARE(player()->queue(), QStringList{liveAddress(channelAt(last))});
    }

    // Zapping to a channel that sends nothing yet: black with the spinner, not the previous channel's last
    // picture; the new channel's own picture once it sends. (Channels no other test needs without a guide.)
    void zapShowsBlackUntilTheFirstFrame()
    {
        preview(8);
        const QString from = channelAt(8), to = channelAt(9);
        QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), clipColour(from.toInt())), kWait);
        QVERIFY(setStreamFault(m_provider, "live/" + to, "stall"));
        const auto heal = qScopeGuard([this] { QVERIFY(healStreams(m_provider)); });
        controller()->onSkip(true);
        QCOMPARE(controller()->channelId(), to);
        QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), Qt::black) && ui().find(QStringLiteral("bufferingSpinner")),
                                 kWait);
        QVERIFY(ui().find(QStringLiteral("channelVideo"))->property("blank").toBool());
        shot(QStringLiteral("live-zap-waiting"));
        QVERIFY(healStreams(m_provider));
        QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), clipColour(to.toInt())), kWait);
    }

    // Liked from the preview: the row gets the star and the button says so.
    void favourite()
    {
        preview(2);
        QQuickItem *button = ui().find(QStringLiteral("favoriteButton"));
        QCOMPARE(button->property("title").toString(), QStringLiteral("Add Favorite"));
        QVERIFY(!ui().find(QStringLiteral("channelStar")));
        ui().click(button);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->channelLiked(), kWait);
        QCOMPARE(button->property("title").toString(), QStringLiteral("Remove Favorite"));
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("channelStar")), kWait);
        QQuickItem *row = ui().find(QStringLiteral("channelRow2"));
        QVERIFY(ui().find(QStringLiteral("channelStar"), row));
        ui().click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!ui().find(QStringLiteral("channelStar")), kWait);
        QCOMPARE(button->property("title").toString(), QStringLiteral("Add Favorite"));
    }

    // An answer for a channel no longer selected is dropped; a failed request is asked again on the next
    // selection of the channel.
    void lateAndFailedGuides()
    {
        ContentRepository &content = ServiceRegistry::instance().get<ContentRepository>();
        auto control = [&](const QString &query) {
            QNetworkAccessManager http;
            QNetworkReply *reply =
                http.get(QNetworkRequest(QUrl(m_provider.base() + "/demo/guide?" + query)));
            bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
            reply->deleteLater();
        };
        const QString late = channelAt(3), other = channelAt(4), failing = channelAt(5);
        control("stream_id=" + late + "&delay_ms=1500");
        clickChannel(3);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->channelId(), late, kWait);
        preview(4);
        // Asked after the screen's request, answered after it: once it is in, the screen's answer is too.
        QVERIFY(bounded::waitFor(content.getPrograms(contentBloc().state().account, late)).programs);
        QCoreApplication::processEvents();
        QCOMPARE(controller()->channelId(), other);
        const ChannelRef lateChannel = controller()->channels()->recordAt(3);
        QVERIFY(!lateChannel->programs());
        QCOMPARE(controller()->excerpt()->at(0)->id.left(other.size()), other);

        control("stream_id=" + failing + "&fail=1");
        clickChannel(5);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->channelId(), failing, kWait);
        QVERIFY(bounded::waitFor(content.getPrograms(contentBloc().state().account, failing)).failed);
        QCoreApplication::processEvents();
        QVERIFY(!controller()->programsLoaded());
        QCOMPARE(controller()->excerpt()->count(), 0);
        control("reset=1");
        preview(4);
        preview(5);
        QCOMPARE(controller()->excerpt()->count(), 4);
        QCOMPARE(served("guide/" + failing), 3);
    }

    // No guide: a toast and no dialog. The dialog lists three days under their headings with the programme on
    // air highlighted and scrolled into view; a programme without recording closes it with a toast.
    void catchUpDialog()
    {
        QSignalSpy toasts(controller(), &ChannelsScreenController::toastRequested);
        QNetworkAccessManager http;
        QNetworkReply *reply = http.get(
            QNetworkRequest(QUrl(m_provider.base() + "/demo/guide?stream_id=" + channelAt(6) + "&fail=1")));
        bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
        reply->deleteLater();
        clickChannel(6);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->channelId(), channelAt(6), kWait);
        QVERIFY(
            bounded::waitFor(ServiceRegistry::instance().get<ContentRepository>().getPrograms(
                                 contentBloc().state().account, channelAt(6)))
                .failed);
        QCoreApplication::processEvents();
        ui().click(ui().find(QStringLiteral("catchUpButton")));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("No available programs"));
        QVERIFY(!ui().find(QStringLiteral("catchUpDialog")));
        m_provider.stats(true);
        reply = http.get(QNetworkRequest(QUrl(m_provider.base() + "/demo/guide?reset=1")));
        bounded::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(20)));
        reply->deleteLater();

        // Channel 2 (id even) records nothing: it offers no catch-up. Channel 3 records, but not the
        // programme on air.
        preview(1);
        QVERIFY(channelAt(1).toInt() % 2 == 0);
        QTRY_VERIFY(!ui().find(QStringLiteral("catchUpButton")));
        preview(2);
        QTRY_VERIFY(ui().find(QStringLiteral("catchUpButton")));
        ui().click(ui().find(QStringLiteral("catchUpButton")));
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("catchUpDialog")), kWait);
        ProgramListModel *guide = controller()->guide();
        QCOMPARE(guide->count(), 72);
        QSet<QString> days;
        for (int i = 0; i < guide->count(); ++i)
            days.insert(guide->data(guide->index(i), ProgramListModel::DayRole).toString());
        // The provider's three days, seen two hours earlier here, touch four local days.
        QCOMPARE(days.size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("dayHeading")), kWait);
        // Today's programmes went to the content state.
        QCOMPARE(contentBloc().state().programs->size(), 24);
        const int current = guide->currentRow();
        QVERIFY(current > 5);
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = ui().find(QStringLiteral("programRow%1").arg(current))), kWait);
        QCOMPARE(guide->data(guide->index(current), ProgramListModel::HighlightedRole), true);
        shot(QStringLiteral("live-catch-up-dialog"));
        ui().click(ui().find(QStringLiteral("programRow%1").arg(current)));
        QTRY_VERIFY_WITH_TIMEOUT(!ui().find(QStringLiteral("catchUpDialog")), kWait);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("Unavailable to play the program"));
        QCOMPARE(navigator()->depth(), 1);
    }

    // A recorded programme opens the catch-up view with a player of its own on the recording of the
    // provider's wall-clock start (the simulator runs two hours ahead); the preview lets its stream go
    // meanwhile. Next on the last programme does nothing; previous onto a programme without recording is
    // refused and stays. Back returns to the lists, where the preview plays again.
    void catchUpPlayback()
    {
        preview(0);
        QVERIFY(channelAt(0).toInt() % 2 == 1);
        // Kept: the lists' page is out of sight (and out of the finder's reach) under the catch-up view.
        ChannelsScreenController *lists = controller();
        MpvPlayer *previewPlayer = player();
        const QString live = liveAddress(channelAt(0));
        ui().click(ui().find(QStringLiteral("catchUpButton")));
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("programList")), kWait);
        // Yesterday's 02:00 (provider clock) is recorded; 01:00 is not. Chosen twice in a row (the rows'
        // clicks are covered above): one catch-up view opens.
        QQuickItem *list = ui().find(QStringLiteral("programList"));
        // The rows in sight carry the recording mark exactly where the provider keeps a recording.
        QSet<bool> marks;
        QTRY_VERIFY_WITH_TIMEOUT(ui().find(QStringLiteral("programRow%1").arg(controller()->guide()->currentRow())),
                                 kWait);
        for (int i = 0; i < controller()->guide()->count(); ++i) {
            if (QQuickItem *row = ui().find(QStringLiteral("programRow%1").arg(i))) {
                const bool archive = controller()->guide()->at(i)->hasArchive;
                QCOMPARE(ui().find(QStringLiteral("programPlayableMark"), row) != nullptr, archive);
                marks.insert(archive);
            }
        }
        QCOMPARE(marks.size(), 2);
        const ProgramPtr chosen = controller()->guide()->at(2);
        QVERIFY(chosen->hasArchive);
        QVERIFY(!controller()->guide()->at(1)->hasArchive);
        m_provider.stats(true);
        QVERIFY(QMetaObject::invokeMethod(list, "chosen", Q_ARG(int, 2)));
        QVERIFY(QMetaObject::invokeMethod(list, "chosen", Q_ARG(int, 2)));
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 2, kWait);
        // The page on top of the stack, held so that a page gone early fails the checks instead of crashing them.
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("catchUpPlayerScreen"), kWait);
        const QPointer<QQuickItem> page = topPage();
        const QPointer<MpvPlayer> own = page->property("player").value<MpvPlayer *>();
        QVERIFY(own && own != previewPlayer);
        QTRY_VERIFY_WITH_TIMEOUT(own && own->playing() && own->position() > 0.5, kWait);
        shot(QStringLiteral("live-catch-up-view"));
        const QString start = QDateTime::fromSecsSinceEpoch(chosen->startTime.toLongLong() + kZone)
                                  .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
        QVERIFY2(start.endsWith(QStringLiteral(":02-00")), qPrintable(start));
        const QJsonObject stats = m_provider.stats();
        // Every request is for that recording (the player may read a seekable file's end with a second one).
        QVERIFY(stats.value("timeshift").toInt() >= 1);
        QCOMPARE(stats.value("timeshift/" + start).toInt(), stats.value("timeshift").toInt());
        QVERIFY(own && page);
        QCOMPARE(own->queue().size(), 1);
        QVERIFY(!lists->screenActive());
        QTRY_VERIFY_WITH_TIMEOUT(previewPlayer->queue().isEmpty() && !previewPlayer->playing(), kWait);

        auto *playback = page->findChild<ChannelPlayback *>();
        QVERIFY(playback);
        QSignalSpy toasts(playback, &ChannelPlayback::toastRequested);
        const QString recording = own->queue().value(0);
        QVERIFY(!playback->onProgramSkip(false));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(contentBloc().state().selectedProgramIndex, 2);
        QCOMPARE(own->queue().value(0), recording);

        const int last = int(contentBloc().state().programs->size()) - 1;
        bounded::waitFor(contentBloc().selectProgram(last));
        QVERIFY(!playback->onProgramSkip(true));
        QCOMPARE(contentBloc().state().selectedProgramIndex, last);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(lists->screenActive(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(previewPlayer->queue(), QStringList{live}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(previewPlayer->playing(), kWait);
    }
};

QTEST_MAIN(TestLiveTv)
#include "tst_live_tv.moc"
