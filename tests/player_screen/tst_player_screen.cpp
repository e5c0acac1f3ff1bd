#include "app/app_context.h"
#include "picture_checks.h"
#include "scripted_http_server.h"
#include "window_test.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "app/window_setup.h"
#include "contents/player_screen_controller.h"
#include "player/mpv_core.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/content/content_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include <mpv/client.h>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr int kWait = 30000;

// The control bar alone in a pane narrower than half the window, over a player without picture.
const char kNarrowHost[] = R"(
import QtQuick
import QtQuick.Window
import Mirelo
import Mirelo.Player
Window {
    width: 1280
    height: 720
    visible: true
    color: "black"
    property alias player: player
    property alias bar: bar
    MpvPlayer { id: player; videoOutput: false; audioOutput: false }
    PlayerControlBar { id: bar; width: 500; height: 300; player: player; kind: "channel" }
}
)";

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The program's own window: the player is pushed onto its page stack over the home page through the
// navigator, and Escape or the back button pops it.
class TestPlayerScreen : public WindowTest {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_narrow;

    StorageRepository &storage() { return ServiceRegistry::instance().get<StorageRepository>(); }
    // Back on the home page alone, the player page gone with its player.
    bool atHome() const { return WindowTest::atHome() && !find(QStringLiteral("playerScreen")); }

    QObject *screen() const
    {
        QQuickItem *page = topPage();
        return page && page->objectName() == QLatin1String("playerScreen") ? page : nullptr;
    }
    PlayerScreenController *controller() const
    {
        return screen() ? screen()->property("controller").value<PlayerScreenController *>() : nullptr;
    }
    MpvPlayer *player() const
    {
        return screen() ? screen()->property("player").value<MpvPlayer *>() : nullptr;
    }

    // Opens the player page over the home page and waits until the item plays.
    void open(const QString &kind, const QString &id)
    {
        QVERIFY(atHome());
        navigator()->openPlayer(kind, id);
        QCOMPARE(navigator()->depth(), 2);
        QVERIFY(screen());
        QCOMPARE(controller()->itemId(), id);
        QTRY_VERIFY_WITH_TIMEOUT(player()->position() > 0.3, kWait);
    }

    // Pauses at `seconds`. The jump shows at once; the engine's own report of the new place comes after
    // any report from before the jump, so once it is in, the position holds.
    void pauseAt(double seconds)
    {
        player()->pause();
        QSignalSpy reports(player(), &MpvPlayer::positionChanged);
        player()->seek(seconds);
        QVERIFY(waitUntil(
            [&] { return reports.size() > 1 && qAbs(reports.last().at(0).toDouble() - seconds) < 0.3; }));
        QVERIFY(qAbs(player()->position() - seconds) < 0.3);
    }

    // Shows the controls for a full 7 s. A showing still under way (perhaps begun by the window appearing
    // under the pointer) is let run out first: its delay would end the new showing early.
    void showControls()
    {
        QuickDriver ui(m_window);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("playerControls"), 15000);
        QTest::mouseMove(m_window, QPoint(600, 300));
        QTest::mouseMove(m_window, QPoint(620, 320));
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("playerControls"), kWait);
    }

    QList<ContentRef> moviesOfCategory(const QString &categoryId) const
    {
        QList<ContentRef> out;
        for (const ContentRef &m : contentBloc().state().movies)
            if (m->categoryId() == categoryId)
                out.append(m);
        return out;
    }

    QString continueMovies() { return storage().getStringData(store_keys::continueWatchMovies); }

    // With MIRELO_SHOTS_DIR set, the window as a picture in that folder, to look at.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("MIRELO_SHOTS_DIR");
        if (!dir.isEmpty())
            QVERIFY(QDir().mkpath(dir) && m_window->grabWindow().save(QDir(dir).filePath(name + ".png")));
    }

    // Tab until `name` holds the keys (a bounded number of steps).
    bool tabTo(const QString &name)
    {
        for (int step = 0; step < 20; ++step) {
            QQuickItem *item = find(name);
            if (item && item->hasActiveFocus())
                return true;
            key(Qt::Key_Tab);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(
            m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                              QStringLiteral("--movies"), QStringLiteral("12"), QStringLiteral("--seasons"),
                              QStringLiteral("1"), QStringLiteral("--episodes"), QStringLiteral("16")}));
        const QString failure = loadSignedIn();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QVERIFY(contentBloc().state().movies.size() >= 4);
        navigator()->openHome();
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
        // The narrow pane's engine serves the window's services.
        AppContext::of(*qmlEngine(m_window))->attachTo(m_engine);
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // Every test leaves the player the way a user does, and ends back on the home page.
    void cleanup()
    {
        m_narrow.reset();
        if (m_window->visibility() == QWindow::FullScreen)
            window_setup::setFullScreen(*m_window, false);
        navigator()->goBack();
        QVERIFY(waitUntil([&] { return atHome(); }));
    }

    // A movie saved at 40 % of its 60 s is offered 00:24 from two seconds in, once; OK goes there. Leaving at
    // half way saves 0.50 in front of the list.
    void resumeAndLeaveAtHalf()
    {
        const ContentRef movie = contentBloc().state().movies.at(0);
        bounded::waitFor(contentBloc().addToContinueMovies(movie->id(), 0.40));
        QCOMPARE(movie->progress(), 0.40);
        open(QStringLiteral("movie"), movie->id());
        QuickDriver ui(m_window);
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("resumeTime"), kWait);
        QVERIFY(player()->position() >= 2);
        QCOMPARE(text(ui.find("resumeTime")), QStringLiteral("00:24"));
        QVERIFY(controller()->resumeAsked());
        ui.click(ui.find("resumeOk"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("resumeTime"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(player()->position() >= 24 && player()->position() < 30, kWait);
        // Asked once only: the position has moved on by more than a second of reports since.
        const double resumedAt = player()->position();
        QVERIFY(waitUntil([&] { return player()->position() > resumedAt + 1.5; }));
        QVERIFY(!ui.find("resumeTime"));

        pauseAt(30.2);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(continueMovies().startsWith(movie->id() + QStringLiteral("-0.50")), kWait);
        QCOMPARE(movie->progress(), 0.50);
    }

    // Without a saved position nothing is asked; leaving at 3 % saves nothing.
    void noQuestionAndLeaveEarly()
    {
        const ContentRef movie = contentBloc().state().movies.at(1);
        QCOMPARE(movie->progress(), 0.0);
        const QString before = continueMovies();
        open(QStringLiteral("movie"), movie->id());
        QTRY_VERIFY_WITH_TIMEOUT(player()->position() > 2.5, kWait);
        QuickDriver ui(m_window);
        QVERIFY(!ui.find("resumeTime"));
        pauseAt(1.8);
        key(Qt::Key_Escape);
        // Leaving decides and writes the position before the page goes.
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
        QCOMPARE(continueMovies(), before);
        QCOMPARE(movie->progress(), 0.0);
        // Opened and reported watched.
        QVERIFY(storage().getStringData(store_keys::watchedMovies).split(',').contains(movie->id()));
    }

    // Next on the last movie of its category does nothing; previous steps back within the category.
    void stepsWithinTheCategory()
    {
        QList<ContentRef> category;
        for (const ContentRef &m : contentBloc().state().movies) {
            category = moviesOfCategory(m->categoryId());
            if (category.size() >= 2)
                break;
        }
        QVERIFY(category.size() >= 2);
        const ContentRef last = category.last();
        const ContentRef before = category.at(category.size() - 2);
        open(QStringLiteral("movie"), last->id());
        const QString url = controller()->playUrl();
        QVERIFY(url.endsWith(QStringLiteral("/movie/demo/demo/%1.%2").arg(last->id(), last->extension())));

        showControls();
        QuickDriver ui(m_window);
        // Next on the last stays; had it moved (or wrapped), previous would not land just before the last.
        ui.click(ui.find("next"));
        QCOMPARE(controller()->itemId(), last->id());
        QCOMPARE(player()->queue(), QStringList{url});

        ui.click(ui.find("previous"));
        QTRY_COMPARE_WITH_TIMEOUT(controller()->itemId(), before->id(), kWait);
        QCOMPARE(controller()->title(), before->title());
        QTRY_COMPARE_WITH_TIMEOUT(player()->queue(), QStringList{controller()->playUrl()}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(storage().getStringData(store_keys::watchedMovies).startsWith(before->id()),
                                 kWait);
    }

    // The picture is drawn in the window. The subtitle dialog offers AUTO, OFF, ENG, GER; GER and OK select
    // it.
    void pictureAndSubtitleDialog()
    {
        storage().saveCoreData(store_keys::subtitleSize, QStringLiteral("32"));
        open(QStringLiteral("movie"), contentBloc().state().movies.at(2)->id());
        storage().saveCoreData(store_keys::subtitleSize, QString());
        // The subtitle look: the chosen size, on translucent black, 20 from the edges (the controls,
        // perhaps shown by the window appearing under the pointer, lift them while they show).
        QTRY_VERIFY_WITH_TIMEOUT(!QuickDriver(m_window).find("playerControls"), 15000);
        QCOMPARE(player()->subtitleFontSize(), 32.0);
        QCOMPARE(player()->subtitleBackground().alphaF(), 0.45f);
        QCOMPARE(player()->subtitleMarginX(), 20);
        QCOMPARE(player()->subtitleMarginY(), 20);
        QTRY_COMPARE_WITH_TIMEOUT(player()->subtitleTrackList().size(), 4, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(picture_checks::colourfulPoints(m_window->grabWindow()) > 100, kWait);
        showControls();
        QuickDriver ui(m_window);
        // The seek bar shows how far the data has come.
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("bufferedPart")->width() > ui.find("seekBar")->width() / 10, kWait);
        ui.click(ui.find("subtitles"));
        const QString german = QStringLiteral("trackRow:GER");
        QTRY_VERIFY_WITH_TIMEOUT(ui.find(german), kWait);
        QStringList rows;
        for (const char *label : {"AUTO", "OFF", "ENG", "GER"})
            if (ui.find(QStringLiteral("trackRow:") + QString::fromUtf8(label)))
                rows << label;
        QCOMPARE(rows.size(), 4);
        ui.click(ui.find(german));
        ui.click(ui.find("trackOk"));
        QTRY_COMPARE_WITH_TIMEOUT(player()->currentSubtitleTrack(), QStringLiteral("2"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find(german), kWait);
    }

    // Controls come with pointer movement and go 7 s later; keys step 30 s and the volume.
    void controlsAndKeys()
    {
        open(QStringLiteral("movie"), contentBloc().state().movies.at(3)->id());
        QuickDriver ui(m_window);
        showControls();
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("playerControls"), 15000);
        // Hidden by the delay, they come back with the next movement.
        QTest::mouseMove(m_window, QPoint(640, 200));
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("playerControls"), kWait);

        pauseAt(10);
        key(Qt::Key_Right);
        QCOMPARE(player()->position(), 40.0);
        key(Qt::Key_Left);
        QCOMPARE(player()->position(), 10.0);
        key(Qt::Key_Left);
        QCOMPARE(player()->position(), 0.0);
        const double volume = player()->volume();
        key(Qt::Key_Down);
        QCOMPARE(player()->volume(), volume - 10);
        key(Qt::Key_Up);
        QCOMPARE(player()->volume(), volume);
        key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), kWait);

        // The on-screen buttons step by 10 and stop at 200 and 0.
        showControls();
        const struct {
            double from;
            const char *button;
            double to;
        } steps[] = {
            {100, "volumeUp", 110}, {200, "volumeUp", 200}, {0, "volumeDown", 0}, {10, "volumeDown", 0}};
        for (const auto &step : steps) {
            player()->setVolume(step.from);
            ui.click(ui.find(step.button));
            QCOMPARE(player()->volume(), step.to);
        }
    }

    // The volume set in one player is where the next one starts, in the engine too (core key
    // "player-volume", 100 when unset); each change shows the overlay, a player's start does not. While
    // the controls show, the subtitles sit above the bottom panel, and go back down when they hide.
    void volumeKeptAndSubtitlesClearOfTheControls()
    {
        const auto engineDouble = [this](const char *name) {
            double value = -1;
            mpv_get_property(player()->core()->handle(), name, MPV_FORMAT_DOUBLE, &value);
            return value;
        };
        const auto engineVolume = [&] { return engineDouble("volume"); };
        storage().saveCoreData(store_keys::playerVolume, QString());
        open(QStringLiteral("movie"), contentBloc().state().movies.at(5)->id());
        QuickDriver ui(m_window);
        QCOMPARE(player()->volume(), 100.0);
        QVERIFY(!ui.find("volumeOverlay"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("volumeOverlay"), kWait);
        QCOMPARE(text(ui.find("volumeOverlayText")), QStringLiteral("80 %"));
        QCOMPARE(storage().getCoreData(store_keys::playerVolume), QStringLiteral("80"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("volumeOverlay"), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);

        open(QStringLiteral("movie"), contentBloc().state().movies.at(6)->id());
        QCOMPARE(player()->volume(), 80.0);
        QTRY_COMPARE_WITH_TIMEOUT(engineVolume(), 80.0, kWait);
        QVERIFY(!ui.find("volumeOverlay"));

        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("playerControls"), 15000);
        QCOMPARE(player()->subtitleMarginY(), 20);
        QTRY_COMPARE_WITH_TIMEOUT(engineDouble("sub-margin-y"), 20.0, kWait);
        showControls();
        QQuickItem *bar = ui.find("playerControlBar");
        QQuickItem *panel = ui.find("controlPanel");
        QVERIFY(panel);
        // The margin counts pixels of a 720-line picture; the window is 720 high.
        QCOMPARE(bar->height(), 720.0);
        QVERIFY(player()->subtitleMarginY() > panel->height());
        QTRY_COMPARE_WITH_TIMEOUT(engineDouble("sub-margin-y"), double(player()->subtitleMarginY()), kWait);
        // A line of the subtitles on screen (one shows four seconds in every five), above the bar.
        const auto subtitleShown = [this] {
            char *line = nullptr;
            const bool shown = mpv_get_property(player()->core()->handle(), "sub-text", MPV_FORMAT_STRING, &line) >= 0 &&
                               line && *line;
            mpv_free(line);
            return shown;
        };
        QVERIFY(waitUntil(subtitleShown, std::chrono::milliseconds(kWait)));
        if (ui.find("playerControls"))
            shot(QStringLiteral("subtitles-above-the-controls"));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("playerControls"), 15000);
        QCOMPARE(player()->subtitleMarginY(), 20);
        QTRY_COMPARE_WITH_TIMEOUT(engineDouble("sub-margin-y"), 20.0, kWait);
        storage().saveCoreData(store_keys::playerVolume, QString());
    }

    // A opens the audio dialog, which lists every track of the film, both English ones apart (the film is an
    // MP4 file, whose track titles the engine does not read: the second is counted); chosen by keys, the
    // second English track plays. S opens the subtitle dialog.
    void everyAudioTrackListed()
    {
        open(QStringLiteral("movie"), contentBloc().state().movies.at(7)->id());
        QTRY_VERIFY_WITH_TIMEOUT(player()->audioTrackList().size() >= 5, kWait); // with "auto" and "no"
        showControls();
        key(Qt::Key_A);
        const QString second = QStringLiteral("trackRow:ENG 2");
        QTRY_VERIFY_WITH_TIMEOUT(find(second), kWait);
        QVERIFY(find(QStringLiteral("trackRow:ENG")));
        QVERIFY(find(QStringLiteral("trackRow:GER")));
        QVERIFY(tabTo(second));
        key(Qt::Key_Space);
        shot(QStringLiteral("audio-tracks"));
        QVERIFY(tabTo(QStringLiteral("trackOk")));
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(player()->currentAudioTrack(), QStringLiteral("2"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!find(second), kWait);
        key(Qt::Key_S);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("trackRow:GER")), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("trackRow:GER")), kWait);
        QCOMPARE(navigator()->depth(), 2); // Escape closed the dialog, not the player
    }

    // Full screen lifts the fixed size; Escape leaves full screen first, then the screen.
    void fullScreenAndBack()
    {
        open(QStringLiteral("movie"), contentBloc().state().movies.at(4)->id());
        window_setup::setUpWindow(*m_window, QStringLiteral("1"));
        showControls();
        QuickDriver ui(m_window);
        ui.click(ui.find("fullScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->visibility(), QWindow::FullScreen, kWait);
        QVERIFY(m_window->maximumSize().height() > 720);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->visibility() != QWindow::FullScreen, kWait);
        QCOMPARE(m_window->maximumSize(), window_setup::kWindowSize);
        QCOMPARE(m_window->minimumSize(), window_setup::kWindowSize);
        QCOMPARE(navigator()->depth(), 2);
        QVERIFY(screen());
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(atHome(), kWait);
    }

    // A narrow pane never shows the controls, but does show the spinner while buffering and the no-signal
    // picture when the stream fails.
    void narrowPaneShowsOnlyTheStatus()
    {
        QQmlComponent host(&m_engine);
        host.setData(kNarrowHost, QUrl(QStringLiteral("qrc:/test/narrow.qml")));
        QVERIFY2(host.isReady(), qPrintable(host.errorString()));
        m_narrow.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY(m_narrow);
        QVERIFY(QTest::qWaitForWindowExposed(m_narrow.get()));
        QObject *bar = m_narrow->property("bar").value<QObject *>();
        auto *player = m_narrow->property("player").value<MpvPlayer *>();
        QuickDriver ui(m_narrow.get());
        QTest::mouseMove(m_narrow.get(), QPoint(100, 100));
        QTest::mouseMove(m_narrow.get(), QPoint(120, 110));
        QTRY_VERIFY_WITH_TIMEOUT(bar->property("controlsShown").toBool(), kWait);
        QVERIFY(bar->property("narrow").toBool());
        QVERIFY(!ui.find("playerControls"));

        // A server that takes the connection and never answers: buffering.
        ScriptedHttpServer silent{ScriptedHttpServer::Answer{.silent = true}};
        QVERIFY(!ui.find("bufferingSpinner"));
        player->open(silent.origin() + QStringLiteral("/live.ts"));
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("status").toString(), QStringLiteral("buffering"), kWait);
        QVERIFY(ui.find("bufferingSpinner"));
        QVERIFY(!ui.find("playerControls"));

        QVERIFY(!ui.find("nosignal"));
        player->open(m_provider.base() + QStringLiteral("/movie/demo/demo/missing"));
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("status").toString(), QStringLiteral("error"), kWait);
        QVERIFY(ui.find("nosignal"));
        QVERIFY(!ui.find("bufferingSpinner"));
    }

    // The strip: Enter before any choice only closes it; a click on the first episode while watching the
    // last plays the first. Arrows move the choice and scroll it into view; reopened, the strip starts on
    // the playing episode.
    void episodeStrip()
    {
        ContentRepository &content = ServiceRegistry::instance().get<ContentRepository>();
        const ContentList series =
            bounded::waitFor(content.getContents(m_provider.account(), ContentsType::series));
        QVERIFY(!series.isEmpty());
        const Result<SeriesDetails> details =
            bounded::waitFor(content.getSeriesDetails(m_provider.account(), *series[0]));
        bounded::waitFor(episodsBloc().loadEpisods(series[0], details));
        const QList<EpisodPtr> episods = episodsBloc().state().episods;
        QCOMPARE(episods.size(), 16);
        QCOMPARE(episodsBloc().state().selectedEpisodIndex, -1);

        open(QStringLiteral("episod"), episods.last()->id);
        QVERIFY(controller()->playUrl().endsWith(
            QStringLiteral("/series/demo/demo/%1.%2").arg(episods.last()->id, episods.last()->extension)));
        QuickDriver ui(m_window);
        auto openStrip = [&] {
            showControls();
            ui.click(ui.find("showEpisods"));
            QTRY_VERIFY_WITH_TIMEOUT(ui.find("episodStrip"), kWait);
        };
        openStrip();
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("episodStrip"), kWait);
        QCOMPARE(controller()->itemId(), episods.last()->id);

        openStrip();
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("episodItem:0"), kWait);
        ui.click(ui.find("episodItem:0"));
        QTRY_COMPARE_WITH_TIMEOUT(controller()->itemId(), episods.first()->id, kWait);
        QVERIFY(!ui.find("episodStrip"));
        QTRY_COMPARE_WITH_TIMEOUT(episodsBloc().state().selectedEpisodIndex, 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(player()->queue(), QStringList{controller()->playUrl()}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(storage()
                                     .getStringData(store_keys::watchedEpisods)
                                     .startsWith(series[0]->id() + QLatin1Char('-') + episods.first()->id),
                                 kWait);

        // Items are 190 wide in the window: the choice two items in from the left edge.
        openStrip();
        QQuickItem *row = ui.find("episodRow");
        QTRY_COMPARE_WITH_TIMEOUT(ui.find("episodStrip")->property("selectedIndex").toInt(), 0, kWait);
        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(row->property("contentX").toDouble(), 5 * 190.0, kWait);
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->itemId(), episods.at(7)->id, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(episodsBloc().state().selectedEpisodIndex, 7, kWait);

        openStrip();
        row = ui.find("episodRow");
        QTRY_COMPARE_WITH_TIMEOUT(ui.find("episodStrip")->property("selectedIndex").toInt(), 7, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(row->property("contentX").toDouble(), 5 * 190.0, kWait);
        key(Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(row->property("contentX").toDouble(), 4 * 190.0, kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.find("episodStrip"), kWait);
        QCOMPARE(controller()->itemId(), episods.at(7)->id);
    }
};

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestPlayerScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_screen.moc"
