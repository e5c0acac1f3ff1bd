#include "demo_provider_process.h"
#include "portal_process.h"
#include "test_folders.h"
#include "wait.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QTime>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 30s;
constexpr int kChannels = 12;

// Runs a program to its end; its standard output, or an empty string when it failed.
QString run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The colour the simulator's live channel `n` is drawn in: hues spread round the wheel.
QColor channelColour(int n)
{
    const int clip = (n - 1) % 50 + 1;
    return QColor::fromHsvF(((clip * 137) % 360) / 360.0, 0.75, 0.8);
}

// The share of the pixels in `area` within a small distance of `colour`.
double share(const QImage &image, const QColor &colour, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    qint64 close = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++close;
        }
    return double(close) / (double((r.width() + 1) / 2) * double((r.height() + 1) / 2));
}

// How much two pictures of the same area differ: the share of sampled pixels that changed.
double changed(const QImage &a, const QImage &b, const QRect &area)
{
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    qint64 differ = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differ;
    return all ? double(differ) / double(all) : 0;
}

// The share of a player's seek bar (along the control bar, 20 to 1260 at y 584) drawn as played: white from
// its left end.
double played(const QImage &image)
{
    constexpr int left = 20, right = 1260;
    int best = left;
    for (int y = 580; y <= 588; ++y) {
        int x = left;
        while (x < right) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 215 || c.green() < 215 || c.blue() < 215)
                break;
            ++x;
        }
        best = std::max(best, x);
    }
    return double(best - left) / double(right - left);
}

} // namespace

// A new user's evening with the real program, in a real window, driven by keys alone. The test reads only
// what the program shows or saves: pictures of the screen, what the provider simulator was asked for, the
// store files and the portal's database. Each step leaves a picture of the screen in the output folder
// (MIRELO_SHOTS_DIR); a step that fails is named, and the steps after it are skipped.
class TestJourney : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    PortalProcess m_portal;
    DemoProviderProcess m_provider;
    QProcess m_program;
    QString m_database;
    QString m_shots;
    QString m_deviceId;
    QString m_failedStep;
    // Never printed: the checks compare it without showing it.
    const QString m_newPin = QStringLiteral("1357");
    int m_shotNumber = 0;
    bool m_pointerNudge = false;

    // --- Driving ------------------------------------------------------------------------------------------

    // Keys as X names them ("Down", "Return", "Escape", "5"), through the XTest extension as a keyboard
    // would send them, one after the other.
    void keys(const QStringList &names)
    {
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
        QProcess::execute(QStringLiteral("xdotool"), args + names);
    }
    void typeText(const QString &text)
    {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
    }

    bool startProgram()
    {
        m_program.setProgram(binPath(QStringLiteral("mirelo")));
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setStandardOutputFile(QDir(m_shots).filePath(QStringLiteral("program.log")), QIODevice::Append);
        m_program.start();
        if (!m_program.waitForStarted(10000))
            return false;
        // The window takes the keyboard once it is mapped; there is no window manager to give it.
        const QString window =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                            QStringLiteral("--name"), QStringLiteral("^Mirelo")});
        if (window.isEmpty())
            return false;
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.section('\n', 0, 0)});
        return true;
    }
    bool stopProgram()
    {
        if (m_program.state() == QProcess::NotRunning)
            return true;
        m_program.terminate();
        return m_program.waitForFinished(30000) && m_program.exitCode() == 0;
    }

    // --- Reading what is shown ---------------------------------------------------------------------------

    // The player's seek bar as played, read with its controls in view: they show on a move of the pointer and
    // hide seven seconds later, which on a busy machine can pass before the seek lands. The pointer moves a
    // pixel within its corner, where it hovers over nothing.
    double playedShown()
    {
        m_pointerNudge = !m_pointerNudge;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                      QString::number(m_pointerNudge ? 1278 : 1279),
                                                      QStringLiteral("719")});
        return played(screen());
    }

    QImage screen() const { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    QRect window() const { return QRect(0, 0, 1280, 720); }
    // The preview's place on the Live TV page (its right-hand panel, upper part).
    QRect previewArea() const { return QRect(700, 130, 540, 230); }

    void shot(const QString &name)
    {
        screen().save(QDir(m_shots).filePath(QStringLiteral("%1-%2.png").arg(++m_shotNumber, 2, 10, QChar('0')).arg(name)));
    }

    // Channel `n` fills at least `least` of `area`, in a picture grabbed now.
    bool showsChannel(int n, const QRect &area, double least)
    {
        return share(screen(), channelColour(n), area) >= least;
    }
    // The picture in `area` moves: two grabs a moment apart differ.
    bool moving(const QRect &area)
    {
        const QImage first = screen();
        return waitUntil([&] { return changed(first, screen(), area) > 0.01; }, 10s);
    }

    qint64 served(const QString &what) { return m_provider.stats().value(what).toInteger(); }
    // The series page's season button in its own green, its left end (beside where a dialog opens): not
    // under a dialog's barrier.
    bool seasonButtonLit() { return share(screen(), QColor(0x4c, 0xaf, 0x50), QRect(420, 270, 60, 28)) > 0.3; }

    QStringList portalRows(const QString &query) const
    {
        return run(QStringLiteral("sqlite3"), {m_database, query}).split('\n', Qt::SkipEmptyParts);
    }
    QString storeDir() const { return m_folders.path(QStringLiteral("data/mirelo/localData")); }
    // A value of the selected playlist's store (`store` "mirelo-<id>") or of the installation's, as saved.
    QString storeValue(const QString &key, const QString &store = QStringLiteral("mirelo-1")) const
    {
        return run(binPath(QStringLiteral("mirelo-cli")),
                   {QStringLiteral("store"), QStringLiteral("get"), storeDir(), store, key});
    }

    // A step runs only while the journey is whole.
    bool skipAfterFailure()
    {
        if (m_failedStep.isEmpty())
            return false;
        QTest::qSkip(qPrintable(QStringLiteral("the journey broke at %1").arg(m_failedStep)), __FILE__, __LINE__);
        return true;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        m_shots = qEnvironmentVariable("MIRELO_SHOTS_DIR", m_folders.path(QStringLiteral("shots")));
        QDir(m_shots).removeRecursively();
        QVERIFY(QDir().mkpath(m_shots));
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1280, 720));

        m_database = m_folders.path(QStringLiteral("portal.db"));
        QVERIFY(m_portal.start(m_database));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                  QStringLiteral("--channels"), QString::number(kChannels),
                                  QStringLiteral("--movies"), QStringLiteral("8"), QStringLiteral("--series"),
                                  QStringLiteral("2"), QStringLiteral("--seasons"), QStringLiteral("2"),
                                  QStringLiteral("--episodes"), QStringLiteral("5")}));

        QFile config(m_folders.path(QStringLiteral("mirelo.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[portal]\napiBases=%1\nwebUrl=%2\n").arg(m_portal.apiBase(), m_portal.webBase()).toUtf8());
        config.close();
        qputenv("MIRELO_CONFIG", config.fileName().toUtf8());

        // The user's playlists, as the mylist page would have added them for this device before its first start.
        m_deviceId = run(binPath(QStringLiteral("mirelo-cli")), {QStringLiteral("device-id")});
        QVERIFY(!m_deviceId.isEmpty());
        const QStringList add{QStringLiteral("add-playlist"), QStringLiteral("--db"), m_database,
                              QStringLiteral("--device-id"), m_deviceId};
        QVERIFY(!run(binPath(QStringLiteral("mirelo-portal")),
                     add + QStringList{QStringLiteral("--name"), QStringLiteral("Demo provider"),
                                       QStringLiteral("--url"), m_provider.base(), QStringLiteral("--type"),
                                       QStringLiteral("xc"), QStringLiteral("--username"), QStringLiteral("demo"),
                                       QStringLiteral("--password"), QStringLiteral("-")},
                     "demo\n")
                     .isNull());
        QVERIFY(!run(binPath(QStringLiteral("mirelo-portal")),
                     add + QStringList{QStringLiteral("--name"), QStringLiteral("Demo M3U file"),
                                       QStringLiteral("--url"), m_provider.base() + QStringLiteral("/playlists/world.m3u"),
                                       QStringLiteral("--type"), QStringLiteral("general")})
                     .isNull());
        QCOMPARE(portalRows(QStringLiteral("select count(*) from playlists")), QStringList{QStringLiteral("2")});

        // The pointer is never used; it rests in a corner so that no hover highlight stands in for the focus.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1279"),
                                                      QStringLiteral("719")});
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && m_failedStep.isEmpty()) {
            m_failedStep = QString::fromLatin1(QTest::currentTestFunction());
            shot(QStringLiteral("FAILED-") + m_failedStep);
        }
    }

    void cleanupTestCase() { stopProgram(); }

    // First start: the splash screen, then the home page on Live TV with the first channel in its preview.
    void firstStart()
    {
        QVERIFY(startProgram());
        QVERIFY2(waitUntil([&] { return share(screen(), Qt::black, window()) < 0.9; }, kWait), "nothing drawn");
        shot(QStringLiteral("splash"));
        // The portal knows the device by now, with its MAC address and device key.
        QVERIFY(waitUntil([&] {
            return portalRows(QStringLiteral("select count(*) from devices where device_id = '%1' and mac_address != '' "
                                             "and device_key != ''").arg(m_deviceId)) == QStringList{QStringLiteral("1")};
        }, kWait));
        // The splash screen stays a while after the answer, showing the identity just given.
        shot(QStringLiteral("splash-identity"));
        QVERIFY2(waitUntil([&] { return showsChannel(1, previewArea(), 0.3); }, kWait), "no live preview");
        shot(QStringLiteral("home"));
    }

    // Down the channel list: the preview follows; Enter fills the window; a typed number tunes channel 5;
    // Backspace returns to the channel before; Escape leaves the full view.
    void liveTv()
    {
        if (skipAfterFailure())
            return;
        m_provider.stats(true);
        keys({QStringLiteral("Escape"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down")});
        QVERIFY2(waitUntil([&] { return showsChannel(2, previewArea(), 0.3); }, kWait), "channel 2 not in the preview");
        QVERIFY(moving(previewArea()));
        QCOMPARE(served(QStringLiteral("live/2")), 1);
        shot(QStringLiteral("live-tv"));

        keys({QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return showsChannel(2, window(), 0.5); }, kWait), "no full view of channel 2");
        shot(QStringLiteral("full-view"));

        keys({QStringLiteral("5")});
        QVERIFY2(waitUntil([&] { return showsChannel(5, window(), 0.5); }, kWait), "5 did not tune channel 5");
        shot(QStringLiteral("channel-5"));
        keys({QStringLiteral("BackSpace")});
        QVERIFY2(waitUntil([&] { return showsChannel(2, window(), 0.5); }, kWait), "no way back to channel 2");

        keys({QStringLiteral("Escape")});
        QVERIFY2(waitUntil([&] { return showsChannel(2, previewArea(), 0.3) && !showsChannel(2, window(), 0.3); }, kWait),
                 "the full view stayed");
        QCOMPARE(served(QStringLiteral("live/3")), 0);
        QCOMPARE(served(QStringLiteral("live/4")), 0);
    }

    // From channel 1's Catch Up button, a programme of this morning plays from the provider's recordings.
    void catchUp()
    {
        if (skipAfterFailure())
            return;
        // The simulator records every hour but those of 1, 5, 9, ... o'clock: the last hour with a recording.
        // The programme on air changes with the hour: begin well on one side of it.
        QVERIFY(waitUntil([] { return QTime::currentTime().minute() != 59 || QTime::currentTime().second() < 45; },
                          20s));
        const int previous = (QTime::currentTime().hour() + 23) % 24;
        const QStringList back = previous % 4 == 1 ? QStringList{QStringLiteral("Up"), QStringLiteral("Up")}
                                                   : QStringList{QStringLiteral("Up")};
        keys({QStringLiteral("Up"), QStringLiteral("Right"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("guide/1")) > 0; }, kWait), "no guide asked");
        QVERIFY(waitUntil([&] { return share(screen(), Qt::black, QRect(340, 60, 600, 600)) > 0.3; }, kWait));
        shot(QStringLiteral("catch-up-list"));
        keys(back + QStringList{QStringLiteral("Return")});
        const QColor recording(0x30, 0x30, 0x60);
        QVERIFY2(waitUntil([&] { return share(screen(), recording, window()) > 0.5; }, kWait), "no recording shown");
        QVERIFY(served(QStringLiteral("timeshift")) > 0);
        // The recording counts its frames in its lower left corner.
        QVERIFY(moving(QRect(0, 560, 400, 160)));
        shot(QStringLiteral("catch-up"));
        keys({QStringLiteral("Escape")});
        QVERIFY2(waitUntil([&] { return showsChannel(1, previewArea(), 0.3); }, kWait), "not back on Live TV");
    }

    // Movies: a category, a search, a title opened, liked and played, left half-way; its card then carries
    // the resume bar and "Continue Watching" counts it.
    void movies()
    {
        if (skipAfterFailure())
            return;
        keys({QStringLiteral("Escape"), QStringLiteral("Right"), QStringLiteral("Return"), QStringLiteral("Down"),
              QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Return"), QStringLiteral("Right"), QStringLiteral("Tab")});
        typeText(QStringLiteral("Storm"));
        keys({QStringLiteral("Return")});
        shot(QStringLiteral("movie-search"));
        const qint64 before = served(QStringLiteral("movie"));
        keys({QStringLiteral("Return")});
        QVERIFY(waitUntil([&] { return served(QStringLiteral("get_vod_info")) > 0; }, kWait));
        shot(QStringLiteral("movie-detail"));
        // Round the page's buttons: back, Watch Movie, Watch Trailer, Add Favorite (liked), then back to Watch
        // Movie (played).
        keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
              QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return !storeValue(QStringLiteral("favorite-movies")).isEmpty(); }, kWait),
                 "the film was not liked");
        keys({QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("movie")) > before; }, kWait), "the movie was not opened");
        QVERIFY2(moving(QRect(0, 100, 1280, 400)), "the movie does not play");
        shot(QStringLiteral("movie-player"));
        // Forward by half of its minute, then away.
        keys({QStringLiteral("Right")});
        QVERIFY2(waitUntil([&] { return playedShown() > 0.45; }, kWait), "the seek did not happen");
        keys({QStringLiteral("Escape")});
        QVERIFY2(waitUntil([&] { return !storeValue(QStringLiteral("continue-watch-movies")).isEmpty(); }, kWait),
                 "no resume position saved");
        const double fraction = storeValue(QStringLiteral("continue-watch-movies")).section('-', 1).toDouble();
        QVERIFY2(fraction > 0.3 && fraction < 0.95, qPrintable(storeValue(QStringLiteral("continue-watch-movies"))));
        keys({QStringLiteral("Escape")});
        QVERIFY(waitUntil([&] { return share(screen(), QColor(0x8b, 0xc3, 0x4a), QRect(20, 95, 200, 45)) > 0.02; }, kWait));
        shot(QStringLiteral("continue-watching"));
    }

    // Series: the second season chosen in its dialog, its 4th episode played to the end, which offers the 5th.
    void series()
    {
        if (skipAfterFailure())
            return;
        keys({QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Right"), QStringLiteral("Return"),
              QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});
        QVERIFY(waitUntil([&] { return served(QStringLiteral("get_series_info")) > 0; }, kWait));
        QVERIFY(waitUntil([&] { return share(screen(), QColor(0x4c, 0xaf, 0x50), QRect(420, 270, 150, 28)) > 0.3; }, kWait));
        shot(QStringLiteral("series-detail"));
        // Back, then backwards round the page's buttons to the season button; its dialog; the second season.
        keys({QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return"),
              QStringLiteral("Down")});
        QVERIFY2(waitUntil([&] { return !seasonButtonLit(); }, kWait), "no season dialog");
        shot(QStringLiteral("season-dialog"));
        keys({QStringLiteral("Return")});
        // The page takes the chosen season a moment after the choice; keys sent before the dialog has gone
        // would move along the first season's episodes.
        QVERIFY2(waitUntil([&] { return seasonButtonLit(); }, kWait), "the season dialog did not close");
        // From the season button backwards to the last episode, then one to the left: the 4th.
        keys({QStringLiteral("Up"), QStringLiteral("Left")});
        shot(QStringLiteral("fourth-episode"));
        const qint64 before = served(QStringLiteral("series"));
        keys({QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("series")) > before; }, kWait), "no episode opened");
        QVERIFY2(moving(QRect(0, 100, 1280, 400)), "the episode does not play");
        shot(QStringLiteral("episode-player"));
        keys({QStringLiteral("Right"), QStringLiteral("Right")});
        // The end: the episode (series 1, season 2, episode 4) is marked watched and the next one offered.
        QVERIFY2(waitUntil([&] { return storeValue(QStringLiteral("watched-episods")).contains(QLatin1String("1010204")); }, kWait),
                 qPrintable(storeValue(QStringLiteral("watched-episods"))));
        QVERIFY2(waitUntil([&] { return share(screen(), QColor(33, 33, 33), QRect(500, 240, 280, 240)) > 0.5; }, kWait),
                 "no offer of the next episode");
        QVERIFY(storeValue(QStringLiteral("continue-watch-episods")).isEmpty());
        shot(QStringLiteral("next-episode-offer"));
        // "Back" is the offer's second button, below "Play": out of the player, then out of the detail page.
        keys({QStringLiteral("Down"), QStringLiteral("Return")});
        keys({QStringLiteral("Escape")});
    }

    // Settings: German, a new PIN (stored by the portal), a hidden movie category, the movie history cleared
    // (the favourite kept).
    void settings()
    {
        if (skipAfterFailure())
            return;
        keys({QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Right"), QStringLiteral("Right"),
              QStringLiteral("Return"), QStringLiteral("Down")});
        shot(QStringLiteral("settings"));
        // Change Language, the second tile of the second row; Deutsch follows English in the portal's list.
        keys({QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return"), QStringLiteral("Down"),
              QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return storeValue(QStringLiteral("language-code"), QStringLiteral("hive-mirelo-box")) == QLatin1String("de"); }, kWait),
                 "German not chosen");
        shot(QStringLiteral("settings-german"));

        // Parent control: the PIN in use, then the new one twice.
        keys({QStringLiteral("Left"), QStringLiteral("Up"), QStringLiteral("Return")});
        typeText(QStringLiteral("2749"));
        keys({QStringLiteral("Tab")});
        typeText(m_newPin);
        keys({QStringLiteral("Tab")});
        typeText(m_newPin);
        shot(QStringLiteral("parent-control"));
        keys({QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] {
            return portalRows(QStringLiteral("select parent_pin from devices where device_id = '%1'").arg(m_deviceId)) ==
                   QStringList{m_newPin};
        }, kWait), "the portal does not hold the new PIN");

        // Hide Vod Categories asks for the PIN; the second movie category is ticked and kept.
        keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return")});
        typeText(m_newPin);
        keys({QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("space")});
        shot(QStringLiteral("hide-categories"));
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return !storeValue(QStringLiteral("locked-channels")).isEmpty(); }, kWait),
                 "no category hidden");

        // Clear History Movies, the last tile of the second row, after its question.
        QVERIFY(!storeValue(QStringLiteral("continue-watch-movies")).isEmpty());
        keys({QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});
        shot(QStringLiteral("clear-history"));
        keys({QStringLiteral("Tab"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return storeValue(QStringLiteral("continue-watch-movies")).isEmpty(); }, kWait),
                 "the history stayed");
        QVERIFY(storeValue(QStringLiteral("watched-movies")).isEmpty());
        QVERIFY2(!storeValue(QStringLiteral("favorite-movies")).isEmpty(), "the favourite went with the history");
    }

    // Playlists: the plain M3U file becomes the selected playlist; its first channel plays and is liked; the
    // provider account is deleted after the question.
    void playlists()
    {
        if (skipAfterFailure())
            return;
        keys({QStringLiteral("Escape"), QStringLiteral("Left"), QStringLiteral("Return"), QStringLiteral("Down"),
              QStringLiteral("Right")});
        shot(QStringLiteral("playlists"));
        keys({QStringLiteral("Return"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("world.m3u")) > 0; }, kWait), "the M3U file was not read");
        QVERIFY2(waitUntil([&] { return storeValue(QStringLiteral("recent-playlist-id"), QStringLiteral("hive-mirelo-box")) == QLatin1String("2"); }, kWait),
                 "not selected");
        // Busy while it switches; then the second tile carries the green mark of the playlist in use.
        QVERIFY2(waitUntil([&] { return share(screen(), QColor(0x4c, 0xaf, 0x50), QRect(764, 194, 28, 22)) > 0.3; }, kWait),
                 "the switch did not end");
        shot(QStringLiteral("playlist-switched"));
        keys({QStringLiteral("Escape"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"),
              QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Right")});
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("world/1")) > 0 && showsChannel(1, previewArea(), 0.3); }, kWait),
                 "the M3U file's first channel does not play");
        keys({QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
        QVERIFY2(waitUntil([&] { return !storeValue(QStringLiteral("favorite-channels"), QStringLiteral("mirelo-2")).isEmpty(); }, kWait),
                 "no favourite saved");
        shot(QStringLiteral("m3u-favourite"));

        // The provider account goes: its tile's Delete asks first; the answer deletes it on the portal, and the
        // busy screen ends with a message over the remaining tiles.
        keys({QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Right"), QStringLiteral("Right"),
              QStringLiteral("Right"), QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("Return"),
              QStringLiteral("Tab"), QStringLiteral("Return")});
        // The question's box, dark grey in the middle of the dimmed window, once the like's message has gone.
        const QRect questionText(460, 320, 360, 40);
        QVERIFY2(waitUntil([&] { return share(screen(), QColor(0x30, 0x30, 0x30), questionText) > 0.6; }, kWait),
                 "no question before the deletion");
        shot(QStringLiteral("delete-question"));
        QCOMPARE(portalRows(QStringLiteral("select count(*) from playlists")), QStringList{QStringLiteral("2")});
        keys({QStringLiteral("Return")});
        // The message once the question has gone: white type on a black pill in the middle of the page, where
        // the tiles leave the background bare.
        QVERIFY2(waitUntil([&] {
            const QImage now = screen();
            return share(now, QColor(0x30, 0x30, 0x30), questionText) < 0.1 &&
                   share(now, Qt::black, QRect(520, 345, 240, 35)) > 0.5 &&
                   share(now, Qt::white, QRect(340, 330, 600, 70)) > 0.0005;
        }, kWait), "no message after the deletion");
        shot(QStringLiteral("deleted-message"));
        QVERIFY2(waitUntil([&] { return portalRows(QStringLiteral("select name from playlists")) ==
                                        QStringList{QStringLiteral("Demo M3U file")}; }, kWait),
                 "the playlist was not deleted");
    }

    // A second start: the splash shows the device, then the M3U file is still the playlist, with its favourite.
    void restart()
    {
        if (skipAfterFailure())
            return;
        const QString favourite = storeValue(QStringLiteral("favorite-channels"), QStringLiteral("mirelo-2"));
        QVERIFY(stopProgram());
        QVERIFY(startProgram());
        QVERIFY(waitUntil([&] { return share(screen(), Qt::black, window()) < 0.9; }, kWait));
        shot(QStringLiteral("restart-splash"));
        m_provider.stats(true);
        QVERIFY2(waitUntil([&] { return served(QStringLiteral("world.m3u")) > 0 || served(QStringLiteral("world/1")) > 0; }, kWait),
                 "the M3U file is not the playlist");
        QCOMPARE(storeValue(QStringLiteral("recent-playlist-id"), QStringLiteral("hive-mirelo-box")), QStringLiteral("2"));
        QCOMPARE(storeValue(QStringLiteral("favorite-channels"), QStringLiteral("mirelo-2")), favourite);
        // The Favourites category (above the one open) holds the liked channel, which plays.
        keys({QStringLiteral("Up"), QStringLiteral("Return"), QStringLiteral("Right")});
        QVERIFY2(waitUntil([&] { return showsChannel(1, previewArea(), 0.3); }, kWait), "the favourite does not play");
        shot(QStringLiteral("restart-favourites"));
    }
};

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
