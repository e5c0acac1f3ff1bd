// The movie browser in the program's own window (run it under Xvfb) over the provider simulator with
// 100,000 movies in 1,000 categories and 20,000 series: the longest stall of the UI thread for each user
// action, the frame times while the grid of "all" is skimmed from top to bottom and then read along, and
// resident memory around the scroll. Prints figures; asserts nothing.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/content_grid_bench [movies] [series] [--no-scroll]
// (--no-scroll stops after the single actions, for profiling them.)
#include "demo_provider_process.h"
#include "quick_driver.h"
#include "test_folders.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "app/window_setup.h"
#include "contents/content_screen_controller.h"
#include "player/mpv_setup.h"
#include "repositories/storage/storage_repository.h"
#include "wait.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Stall {
    double longest; // ms
    double cpu;     // ms of the UI thread's processor time over the whole wait
};

// Runs `action` from the event loop and gives the longest gap between ticks of a 1 ms timer over the next
// `settleMs`: the longest time the UI thread could not answer. The UI thread's processor time over that
// wait says the same with less noise on a busy machine, where a stall also holds time spent waiting for a
// core.
Stall measureStall(const std::function<void()> &action, int settleMs = 400)
{
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    QTimer::singleShot(5, action);
    QEventLoop loop;
    QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    loop.exec();
    return {double(longest) / 1e6, threadCpuMs() - cpuBefore};
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
    QStringList arguments = app.arguments().mid(1);
    const bool scroll = !arguments.removeAll(QStringLiteral("--no-scroll"));
    // A child run that only opens the browser and tells its resident memory (the empty-catalogue figure).
    const bool residentOnly = arguments.removeAll(QStringLiteral("--resident-only"));
    const QString movies = arguments.value(0, QStringLiteral("100000"));
    const QString series = arguments.value(1, QStringLiteral("20000"));
    if (qEnvironmentVariableIsEmpty("MIRELO_BIN_DIR"))
        qputenv("MIRELO_BIN_DIR",
                (QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).toUtf8());
    QString error;
    if (!prepareMpv(&error)) {
        std::fprintf(stderr, "mpv: %s\n", qPrintable(error));
        return 1;
    }

    TestFolders folders;
    DemoProviderProcess provider;
    if (!provider.start({"--movies", movies, "--series", series, "--channels", "10", "--vod-variety"})) {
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
    auto *navigator =
        qmlEngine(window)->singletonInstance<Navigator *>(qmlTypeId("Mirelo", 1, 0, "Navigator"));
    navigator->openHome();
    wait(500);
    QuickDriver ui(window);
    QMetaObject::invokeMethod(ui.find("homeScreen"), "onClick", Q_ARG(QVariant, 1));
    if (residentOnly) {
        if (!waitUntil([&] { return ui.find("contentScreen") != nullptr; }, std::chrono::seconds(60)))
            return 1;
        wait(1000);
        std::printf("resident-kib %ld\n", residentKiB());
        return 0;
    }
    if (!waitUntil([&] { return ui.find("contentGrid") != nullptr; }, std::chrono::seconds(60)))
        return 1;
    wait(1000);
    QQuickItem *screen = ui.find("contentScreen");
    auto *controller = screen->property("controller").value<ContentScreenController *>();
    QQuickItem *grid = ui.find("contentGrid");
    const ContentState &state = contentBloc.state();
    std::printf(
        "catalogue: %lld movies in %lld categories, %lld series in %lld categories; grid of \"%s\": %d\n",
        qlonglong(state.movies.size()), qlonglong(state.movieCategories.size()),
        qlonglong(state.series.size()), qlonglong(state.seriesCategories.size()),
        qPrintable(controller->categoryId()), grid->property("count").toInt());
    // The records' own share of the resident memory (columns, texts, lower-cased titles).
    const auto catalogueMiB = [](const ContentList &list) {
        return list.catalogue() ? double(list.catalogue()->bytesReserved()) / (1024 * 1024) : 0.0;
    };
    std::printf("catalogue columns and texts: %.1f MiB movies, %.1f MiB series\n", catalogueMiB(state.movies),
                catalogueMiB(state.series));

    const QString someCategory = state.movieCategories.value(10)->id;
    // The timer's own ticks over a wait with nothing to do, taken off the processor times below.
    const Stall idle = measureStall([] {});
    const double idleCpu = idle.cpu;
    const auto report = [&](const char *what, const std::function<void()> &action) {
        const Stall stall = measureStall(action);
        std::printf("  %-20s %8.1f   %8.1f\n", what, stall.longest, std::max(0.0, stall.cpu - idleCpu));
    };
    std::printf("longest UI-thread stall, ms (and UI-thread processor time, ms):\n");
    std::printf("  %-20s %8.1f   %8.1f\n", "nothing (the timer)", idle.longest, 0.0);
    report("switch category", [&] { controller->selectCategory(10, someCategory); });
    report("back to \"all\"", [&] { controller->selectCategory(2, "all"); });
    report("type one character", [&] { contentBloc.search(QStringLiteral("a")); });
    report("clear the search", [&] { contentBloc.search(QString()); });
    report("sort A - Z", [&] { controller->setSort(2); });
    report("sort Default", [&] { controller->setSort(0); });
    // A hover is small next to the timer's own noise: ten of them, the median and the worst.
    std::vector<Stall> hovers;
    for (int card = 3; card < 13; ++card)
        hovers.push_back(measureStall([&] { controller->setHighlightedIndex(card); }, 200));
    const auto hoverFigure = [&](double Stall::*field) {
        std::vector<double> values;
        for (const Stall &hover : hovers)
            values.push_back(field == &Stall::cpu ? std::max(0.0, hover.cpu - idleCpu / 2) : hover.*field);
        std::sort(values.begin(), values.end());
        return std::pair{values[values.size() / 2], values.back()};
    };
    const auto [hoverWall, hoverWallWorst] = hoverFigure(&Stall::longest);
    const auto [hoverCpu, hoverCpuWorst] = hoverFigure(&Stall::cpu);
    std::printf("  %-20s %8.1f   %8.1f   (median of 10; worst %.1f and %.1f)\n", "hover a card", hoverWall,
                hoverCpu, hoverWallWorst, hoverCpuWorst);
    const QString liked = state.movies.at(3)->id();
    report("like a title",
           [&] { [[maybe_unused]] auto t = contentBloc.liked(ContentsType::movie, liked, true); });

    if (!scroll)
        return 0;

    // Scroll "all" from top to bottom as an animation moves the view (a flick, the wheel or a dragged scroll
    // bar): the position follows the clock, each frame draws wherever the view has got to. The frame times
    // are the gaps between the render thread's swaps; the UI thread's processor time is taken per frame.
    const auto scrollFigures = [&](const char *what, double fromY, double toY, int durationMs) {
        std::vector<double> frames, frameCpu;
        QMutex framesLock;
        QElapsedTimer frameClock;
        frameClock.start();
        qint64 lastFrame = -1;
        const auto swapped = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                const qint64 now = frameClock.nsecsElapsed();
                QMutexLocker locked(&framesLock);
                if (lastFrame >= 0)
                    frames.push_back(double(now - lastFrame) / 1e6);
                lastFrame = now;
            },
            Qt::DirectConnection);
        double lastCpu = threadCpuMs();
        const auto animated = QObject::connect(window, &QQuickWindow::afterAnimating, grid, [&] {
            const double cpu = threadCpuMs();
            frameCpu.push_back(cpu - lastCpu);
            lastCpu = cpu;
        });
        QPropertyAnimation move(grid, "contentY");
        move.setStartValue(fromY);
        move.setEndValue(toY);
        move.setDuration(durationMs);
        QEventLoop loop;
        QObject::connect(&move, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
        move.start();
        loop.exec();
        QObject::disconnect(swapped);
        QObject::disconnect(animated);
        QMutexLocker locked(&framesLock);
        std::sort(frames.begin(), frames.end());
        std::sort(frameCpu.begin(), frameCpu.end());
        if (frames.empty() || frameCpu.empty())
            return;
        std::printf("%s: %zu frames in %.1f s (%.0f px a second): frame time median %.1f ms, p99 %.1f ms, "
                    "longest %.1f ms\n",
                    what, frames.size(), durationMs / 1000.0, std::abs(toY - fromY) * 1000.0 / durationMs,
                    frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back());
        std::printf("  UI-thread processor time per frame: median %.1f ms, p99 %.1f ms\n",
                    frameCpu[frameCpu.size() / 2], frameCpu[frameCpu.size() * 99 / 100]);
    };
    const double top = grid->property("originY").toDouble();
    // Not past the end: a view left beyond its content shows nothing afterwards.
    const double end = top + grid->property("contentHeight").toDouble() - grid->height();
    const long before = residentKiB();
    // Skimming: about 180,000 px a second, the whole of "all" in half a minute; covers wait until it stops.
    scrollFigures("skim \"all\" top to bottom", top, end, int((end - top) / 180.0));
    wait(500);
    const long after = residentKiB();
    // Reading along: a screen's height a second, covers loading and decoding as rows come in.
    scrollFigures("read along for 10 s", end, end - 10 * grid->height(), 10000);
    wait(500);
    const long afterReading = residentKiB();
    std::printf("resident memory: %.1f MiB before the scroll, %.1f MiB after the skim (growth %.1f MiB), "
                "%.1f MiB after reading along\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0, afterReading / 1024.0);
    {
        // The same program with an empty catalogue, in a process of its own, measured at the same point.
        QProcess empty;
        empty.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--resident-only"), QStringLiteral("0"), QStringLiteral("0")});
        long emptyKiB = -1;
        if (empty.waitForFinished(180000))
            for (const QByteArray &line : empty.readAllStandardOutput().split('\n'))
                if (line.startsWith("resident-kib "))
                    emptyKiB = line.mid(13).toLong();
        if (emptyKiB > 0)
            std::printf(
                "resident memory before the scroll: %.1f MiB with this catalogue, %.1f MiB with an empty "
                "one, difference %.1f MiB (goal: <= 60 MiB)\n",
                before / 1024.0, emptyKiB / 1024.0, (before - emptyKiB) / 1024.0);
        else
            std::printf("resident memory with an empty catalogue: the run failed\n");
    }

    // Cards are reused while scrolling: each shown card must show its own row.
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, grid->property("count").toInt() / 2),
                              Q_ARG(int, 1 /* GridView.Beginning */));
    wait(1500);
    auto *model = grid->property("model").value<QAbstractItemModel *>();
    int shown = 0, wrong = 0;
    for (QQuickItem *card : grid->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (!card->isVisible() || !card->property("contentId").isValid())
            continue;
        ++shown;
        const QModelIndex row = model->index(card->property("index").toInt(), 0);
        wrong += card->property("title").toString() != row.data(Qt::DisplayRole).toString();
    }
    std::printf("cards shown after the scroll: %d, showing another row's title: %d\n", shown, wrong);
    if (const QString shots = qEnvironmentVariable("MIRELO_SHOTS_DIR"); !shots.isEmpty())
        window->grabWindow().save(shots + QStringLiteral("/grid-after-scroll.png"));
    return 0;
}
