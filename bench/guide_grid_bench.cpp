// The guide screen in the program's own window (run it under Xvfb) over the provider simulator's account
// with 2,000 channels and a saved guide of 7 days of half-hour programmes for every one of them: the time to
// the first frame of the grid and to the first frame with programmes, the frame times and the longest
// UI-thread stall while the rows are scrolled down and the day across, and the time the now/next of one
// channel row and one row's programmes take. Prints figures; asserts nothing.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/guide_grid_bench [channels] [days]
#include "demo_provider_process.h"
#include "quick_driver.h"
#include "test_folders.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "channels/channel_list_model.h"
#include "channels/channels_screen_controller.h"
#include "guide/guide_grid.h"
#include "guide/guide_rows.h"
#include "player/mpv_setup.h"
#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_now_next.h"
#include "repositories/storage/storage_repository.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "app/window_setup.h"
#include "widgets/category_list_model.h"
#include "wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Frame times (gaps between the render thread's swaps) and the longest gap between ticks of a 1 ms timer
// on the UI thread, while `run` drives the window until it calls `done`.
struct Motion {
    std::vector<double> frames;   // ms
    std::vector<double> frameCpu; // ms of the UI thread's processor time per frame
    double longestStall = 0;      // ms
};

// The UI thread's processor time: on a loaded machine a frame's wall time also holds the wait for a core.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Motion measureMotion(QQuickWindow *window, const std::function<void(const std::function<void()> &done)> &run)
{
    Motion out;
    QMutex lock;
    QElapsedTimer clock;
    clock.start();
    qint64 lastFrame = -1;
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const qint64 now = clock.nsecsElapsed();
            QMutexLocker locked(&lock);
            if (lastFrame >= 0)
                out.frames.push_back(double(now - lastFrame) / 1e6);
            lastFrame = now;
        },
        Qt::DirectConnection);
    double lastCpu = threadCpuMs();
    const auto animated = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        const double cpu = threadCpuMs();
        out.frameCpu.push_back(cpu - lastCpu);
        lastCpu = cpu;
    });
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    tick.start();
    QEventLoop loop;
    run([&loop] { loop.quit(); });
    loop.exec();
    QObject::disconnect(swapped);
    QObject::disconnect(animated);
    out.longestStall = double(longest) / 1e6;
    QMutexLocker locked(&lock);
    std::sort(out.frames.begin(), out.frames.end());
    std::sort(out.frameCpu.begin(), out.frameCpu.end());
    return out;
}

void printMotion(const char *what, const Motion &m)
{
    if (m.frames.empty()) {
        std::printf("%s: no frames\n", what);
        return;
    }
    std::printf("%s: %zu frames, frame time median %.1f ms, p99 %.1f ms, longest %.1f ms; longest UI-thread "
                "stall %.1f ms\n",
                what, m.frames.size(), m.frames[m.frames.size() / 2], m.frames[m.frames.size() * 99 / 100],
                m.frames.back(), m.longestStall);
    if (!m.frameCpu.empty())
        std::printf("  UI-thread processor time per frame: median %.1f ms, p99 %.1f ms\n",
                    m.frameCpu[m.frameCpu.size() / 2], m.frameCpu[m.frameCpu.size() * 99 / 100]);
}

// Animates `property` of `target` from `from` to `to` over `ms`.
std::function<void(const std::function<void()> &)> animate(QObject *target, const char *property, double from,
                                                          double to, int ms)
{
    return [=](const std::function<void()> &done) {
        auto *move = new QPropertyAnimation(target, property);
        move->setStartValue(from);
        move->setEndValue(to);
        move->setDuration(ms);
        QObject::connect(move, &QPropertyAnimation::finished, move, [move, done] {
            done();
            move->deleteLater();
        });
        move->start();
    };
}

// A guide of `days` days of half-hour programmes, from yesterday's midnight, for channels 1 to `channels`.
bool writeGuide(const QString &path, int channels, int days)
{
    GuideDatabase::remove(path);
    auto database = GuideDatabase::open(path);
    auto writer = database ? database->beginReplace() : nullptr;
    if (!writer)
        return false;
    const qint64 first = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
    const QString description =
        QStringLiteral("A generated programme with a description of a realistic length, about two hundred "
                       "characters, so that the rows read what a real guide makes them read.");
    for (int channel = 1; channel <= channels; ++channel) {
        const QString id = QString::number(channel);
        for (qint64 t = first; t < first + qint64(days) * 86400; t += 1800) {
            if (!writer->add(GuideProgramme{id, t, t + 1800,
                                            QStringLiteral("Programme %1 of channel %2").arg(t % 86400 / 1800).arg(channel),
                                            description}))
                return false;
        }
    }
    return writer->commit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
    const QStringList arguments = app.arguments().mid(1);
    const int channels = arguments.value(0, QStringLiteral("2000")).toInt();
    const int days = arguments.value(1, QStringLiteral("7")).toInt();
    if (qEnvironmentVariableIsEmpty("MIRELO_BIN_DIR"))
        qputenv("MIRELO_BIN_DIR", (QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).toUtf8());
    QString error;
    if (!prepareMpv(&error)) {
        std::fprintf(stderr, "mpv: %s\n", qPrintable(error));
        return 1;
    }

    TestFolders folders;
    DemoProviderProcess provider;
    if (!provider.start({"--channels", QString::number(channels), "--movies", "10", "--series", "10"})) {
        std::fprintf(stderr, "the provider simulator did not start\n");
        return 1;
    }
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 nowhere = closed.serverPort();
    closed.close();
    QFile config(folders.path("mirelo.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("[portal]\napiBases=http://127.0.0.1:%1/api\n").arg(nowhere).toUtf8());
    config.close();
    qputenv("MIRELO_CONFIG", config.fileName().toUtf8());

    ServiceRegistry &registry = ServiceRegistry::instance();
    bounded::waitFor(registerServices(registry));
    QDir().mkpath(folders.path("data"));
    registry.keyValueStores().init(folders.path("data"));
    bounded::waitFor(registry.get<StorageRepository>().initCoreStorage());
    bounded::waitFor(registry.get<StorageRepository>().initDataStroage(QStringLiteral("p1")));

    MyApp program(registry);
    QQuickWindow *window = program.load();
    if (!window)
        return 1;
    window_setup::setUpWindow(*window, QStringLiteral("bench"));
    window->show();
    ContentBloc &contentBloc = *window->property("contentBloc").value<ContentBloc *>();
    bounded::waitFor(contentBloc.loadContents(provider.account()), std::chrono::minutes(5));
    auto *navigator = qmlEngine(window)->singletonInstance<Navigator *>(qmlTypeId("Mirelo", 1, 0, "Navigator"));
    navigator->openHome();
    QuickDriver ui(window);
    if (!waitUntil([&] { return ui.find("channelsScreen") != nullptr; }, std::chrono::seconds(60)))
        return 1;
    QQuickItem *screen = ui.find("channelsScreen");
    auto *controller = screen->property("controller").value<ChannelsScreenController *>();
    // The account's own guide is imported first; the bench's larger one replaces it afterwards.
    if (!waitUntil([] { return !GuideRows::instance()->databasePath().isEmpty(); }, std::chrono::minutes(5)))
        return 1;
    QElapsedTimer writing;
    writing.start();
    const QString guidePath = folders.path("bench-guide.sqlite");
    if (!writeGuide(guidePath, channels, days)) {
        std::fprintf(stderr, "the guide could not be written\n");
        return 1;
    }
    std::printf("guide: %d channels x %d days of half-hour programmes (%lld), written in %.1f s\n", channels, days,
                qlonglong(GuideDatabase::open(guidePath)->programmeCount()), writing.elapsed() / 1000.0);
    GuideRows::instance()->setDatabasePath(guidePath);
    CategoryListModel *categories = controller->categories();
    for (int row = 0; row < categories->count(); ++row) {
        if (categories->idAt(row) == QLatin1String("all"))
            controller->selectCategory(row);
    }
    if (!waitUntil([&] { return controller->channels()->rowCount() == channels; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the \"all\" category has %d channels\n", controller->channels()->rowCount());
        return 1;
    }
    wait(1000);

    // First paint: from the request to open the grid to its first frame, and to the first frame that shows
    // programmes.
    QElapsedTimer opening;
    qint64 firstFrame = -1, firstWithProgrammes = -1;
    QQuickItem *guideScreen = nullptr;
    const auto swapped = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        guideScreen = guideScreen ? guideScreen : ui.find("guideScreen");
        if (guideScreen && firstFrame < 0)
            firstFrame = opening.nsecsElapsed();
    });
    const auto withCells = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        QQuickItem *strip = firstFrame >= 0 && firstWithProgrammes < 0 ? ui.find("guideStrip0") : nullptr;
        if (strip && strip->property("count").toInt() > 0)
            firstWithProgrammes = opening.nsecsElapsed();
    });
    opening.start();
    QMetaObject::invokeMethod(screen, "openGuide");
    if (!waitUntil([&] { return firstWithProgrammes >= 0; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the grid showed no programmes\n");
        return 1;
    }
    QObject::disconnect(swapped);
    QObject::disconnect(withCells);
    std::printf("first paint: %.1f ms to the grid's first frame, %.1f ms to the first frame with programmes\n",
                firstFrame / 1e6, firstWithProgrammes / 1e6);
    wait(1000);

    QQuickItem *rows = ui.find("guideRows");
    const double top = rows->property("originY").toDouble();
    const double end = top + rows->property("contentHeight").toDouble() - rows->height();
    // Down the rows: a screen's height every 100 ms, the 2,000 rows in about 20 seconds.
    const int downMs = int((end - top) / rows->height() * 100);
    printMotion("scroll the rows top to bottom", measureMotion(window, animate(rows, "contentY", top, end, downMs)));
    // Across the day, back and forth: the hours in view change, each row reads its programmes again.
    const double dayWidth = guideScreen->property("dayWidth").toDouble() - guideScreen->property("cellsWidth").toDouble();
    printMotion("scroll across the day", measureMotion(window, animate(guideScreen, "scrollX", 0, dayWidth, 6000)));
    // Day switching with the keys, as a user pages through the week.
    auto *grid = guideScreen->property("grid").value<GuideGrid *>();
    printMotion("next day x6 (Page Down)", measureMotion(window, [&](const std::function<void()> &done) {
                    for (int day = 0; day < 6; ++day)
                        QTimer::singleShot(300 * day, window, [grid] { grid->shiftDay(1); });
                    QTimer::singleShot(300 * 6 + 300, window, done);
                }));

    // What one visible row costs: its now/next for the channel list and its programmes of the hours in view.
    GuideNowNextSource nowNext;
    nowNext.setDatabasePath(guidePath);
    const int samples = 2000;
    QElapsedTimer timing;
    timing.start();
    for (int i = 0; i < samples; ++i)
        nowNext.nowNext(QString::number(i % channels + 1));
    const double nowNextMs = timing.nsecsElapsed() / 1e6 / samples;
    grid->jumpToNow();
    const qint64 from = grid->now() - 3600, to = grid->now() + 4 * 3600;
    // Read from the database (the cache emptied first), then again from the cache.
    grid->reload();
    timing.restart();
    for (int i = 0; i < samples; ++i)
        grid->cellsOf(i % channels, from, to);
    const double cellsMs = timing.nsecsElapsed() / 1e6 / samples;
    timing.restart();
    for (int i = 0; i < samples; ++i)
        grid->cellsOf(i % 20, from, to);
    const double cachedMs = timing.nsecsElapsed() / 1e6 / samples;
    std::printf("per visible row: now/next %.3f ms, the programmes of 5 hours %.3f ms (%.3f ms when read lately)\n",
                nowNextMs, cellsMs, cachedMs);
    return 0;
}
