#include "window_test.h"
#include "picture_checks.h"

#include "channels/channel_list_model.h"
#include "channels/channels_screen_controller.h"
#include "guide/guide_rows.h"
#include "widgets/category_list_model.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "wait.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;
// Image.Ready and Image.Error
constexpr int kImageReady = 1;
constexpr int kImageError = 3;
// The guarded channel: the fifth entry of the simulator's plain playlist.
const QString kGuardedId = QStringLiteral("4");

using picture_checks::clipColour;
using picture_checks::near;

} // namespace

// The simulator's plain M3U file in the program's window: its channel that answers only the request headers
// its entry names plays and shows its logo, because the player and the picture path send those headers.
class TestWorldPlaylist : public WindowTest {
    Q_OBJECT

    ChannelsScreenController *controller() const
    {
        QQuickItem *screen = ui().find(QStringLiteral("channelsScreen"));
        return screen ? screen->property("controller").value<ChannelsScreenController *>() : nullptr;
    }
    MpvPlayer *player() const
    {
        return ui().find(QStringLiteral("channelsScreen"))->property("player").value<MpvPlayer *>();
    }
    qint64 served(const QString &what) { return m_provider.stats().value(what).toInteger(); }

    ChannelRef guardedRecord() const
    {
        for (const ChannelRef &channel : contentBloc().state().channels)
            if (channel->id() == kGuardedId)
                return channel;
        return nullptr;
    }

    // Selects the category `categoryId`, then the channel `channelId` in it; false when either is missing.
    bool select(const QString &categoryId, const QString &channelId)
    {
        CategoryListModel *categories = controller()->categories();
        int category = -1;
        for (int row = 0; row < categories->count(); ++row)
            if (categories->idAt(row) == categoryId)
                category = row;
        if (category < 0)
            return false;
        controller()->selectCategory(category);
        ChannelListModel *channels = controller()->channels();
        if (!waitUntil([&] { return channels->rowCount() > 0 && channels->idAt(0) != QString(); },
                       std::chrono::milliseconds(kWait)))
            return false;
        for (int row = 0; row < channels->rowCount(); ++row) {
            if (channels->idAt(row) == channelId) {
                // Choosing the channel already chosen opens the full view.
                if (controller()->channelId() != channelId)
                    controller()->selectChannel(row);
                return waitUntil([&] { return controller()->channelId() == channelId; },
                                 std::chrono::milliseconds(kWait));
            }
        }
        return false;
    }

    // The logo in the row of the guarded channel.
    QQuickItem *guardedLogo() const
    {
        const int row = controller()->channelRow();
        QQuickItem *item = ui().find(QStringLiteral("channelRow%1").arg(row));
        return item ? ui().find(QStringLiteral("channelLogo"), item) : nullptr;
    }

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
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        // Kept with the player-API address of the simulator's account, as an M3U account is whose login
        // failed: nothing may reach that API while the playlist is the catalogue.
        ProviderAccount::Fields fields = m_provider.account().fields();
        fields.kind = ProviderAccount::Kind::M3u;
        fields.playlistUrl = m_provider.base() + QStringLiteral("/playlists/world.m3u");
        bounded::waitFor(contentBloc().loadContents(ProviderAccount(std::move(fields))));
        QCOMPARE(contentBloc().state().channels.size(), 7);
        QVERIFY(guardedRecord());
        QVERIFY(!guardedRecord()->headers().isEmpty());
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(controller(), kWait);
    }

    void cleanup() { m_provider.stats(true); }

    // Without its entry's headers (the record's taken away, as a parser that dropped them would leave it)
    // the simulator refuses both stream and logo, and the test sees it; with them, both arrive. Stripped
    // first: a logo that arrived once would come from the disk cache afterwards.
    void guardedChannel_data()
    {
        QTest::addColumn<bool>("withHeaders");
        QTest::newRow("headers removed") << false;
        QTest::newRow("entry's headers") << true;
    }
    void guardedChannel()
    {
        QFETCH(bool, withHeaders);
        const ChannelRef channel = guardedRecord();
        const StreamHeaders kept = channel->headers();
        if (!withHeaders)
            channel.catalogue()->setHeaders(channel.row(), StreamHeaders());
        const auto restore = qScopeGuard([&] { channel.catalogue()->setHeaders(channel.row(), kept); });

        // Another channel first, so that the guarded one is opened anew and its row drawn anew.
        QVERIFY(select(QStringLiteral("World News"), QStringLiteral("0")));
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), kWait);
        m_provider.stats(true);
        QVERIFY(select(QStringLiteral("World Sport"), kGuardedId));
        QVERIFY(!controller()->fullView());
        QTRY_COMPARE_WITH_TIMEOUT(player()->queue(), QStringList{channel->m3uUrl()}, kWait);

        QQuickItem *logo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((logo = guardedLogo()), kWait);
        if (withHeaders) {
            QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(near(previewColour(), clipColour(5)), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(logo->property("status").toInt(), kImageReady, kWait);
            QVERIFY(served(QStringLiteral("world/5")) >= 1);
            QVERIFY(served(QStringLiteral("world/logo")) >= 1);
            QCOMPARE(served(QStringLiteral("world/denied")), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player()->error().isError(), kWait);
            QVERIFY(!player()->playing());
            QTRY_COMPARE_WITH_TIMEOUT(logo->property("status").toInt(), kImageError, kWait);
            QVERIFY(served(QStringLiteral("world/denied")) >= 1);
            QVERIFY(served(QStringLiteral("world/logo-denied")) >= 1);
            QCOMPARE(served(QStringLiteral("world/5")), 0);
        }
    }

    // A channel of the playlist takes its programmes from the guide its header names, once imported, and
    // the catch-up dialog lists them with the recordings its entry's template keeps; the player API is
    // never asked, for this guide or anything else.
    void programmesComeFromTheImportedGuide()
    {
        QVERIFY(select(QStringLiteral("World Sport"), kGuardedId));
        QTRY_VERIFY_WITH_TIMEOUT(!GuideRows::instance()->now(QStringLiteral("0")).isEmpty(), kWait);
        m_provider.stats(true);
        const qint64 selected = QDateTime::currentSecsSinceEpoch();
        QVERIFY(select(QStringLiteral("World News"), QStringLiteral("0")));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->programsLoaded(), kWait);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const ChannelRef channel = controller()->selectedChannel();
        QVERIFY(channel->programs() && !channel->programs()->isEmpty());
        QVERIFY(channel->currentProgram());
        QVERIFY(channel->currentProgram()->startTime.toLongLong() <= now);
        QVERIFY(channel->currentProgram()->stopTime.toLongLong() > selected);
        const auto recorded = std::find_if(channel->programs()->cbegin(), channel->programs()->cend(),
                                           [](const ProgramPtr &p) { return p->hasArchive; });
        QVERIFY(recorded != channel->programs()->cend());
        QVERIFY((*recorded)->stopTime.toLongLong() <= now);
        QVERIFY(controller()->showCatchUp());
        QVERIFY(controller()->guide()->rowCount() > 0);
        QCOMPARE(served(QStringLiteral("player_api")), 0);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_app.reset();
    }
};

QTEST_MAIN(TestWorldPlaylist)
#include "tst_world_playlist.moc"
