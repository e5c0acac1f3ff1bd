// Zapping: one player steps through the provider simulator's live channels, and for each step the time
// from opening the new address to the first drawn frame that shows the new channel (each channel has a
// colour of its own) is taken. The mpv command-line player opens the same addresses headless, and its own
// log gives the time from opening to its first video frame. Prints median and worst of both over 20 zaps.
//
// Needs OpenGL: run it as `xvfb-run -a bench/zapping_bench [ZAPS]`. Looks for mirelo-demo-provider in
// ../bin and the media in ../media next to the benchmark, or in MIRELO_BIN_DIR and MIRELO_MEDIA_DIR.

#include "gl_target.h"
#include "mpv_cli_start.h"
#include "player/mpv_gl_renderer.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "simulator_process.h"

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr QSize kFrame(480, 270);
constexpr int kTimeoutMs = 30000;

// The colour of channel n's clip (tools/demo-provider/make-live-media).
QColor clipColour(int n)
{
    return QColor::fromHsvF(double((((n - 1) % 50 + 1) * 137) % 360) / 360.0, 0.75, 0.8);
}

// True when the pixel above the channel number shows `colour`.
bool shows(GlTarget &target, const QColor &colour)
{
    // Rows count from the bottom: this is near the top, in the middle.
    const auto &p = target.read(kFrame.width() / 2, kFrame.height() * 7 / 8, 1, 1);
    return qAbs(p[0] - colour.red()) < 40 && qAbs(p[1] - colour.green()) < 40 &&
           qAbs(p[2] - colour.blue()) < 40;
}

// Milliseconds from opening `address` on the playing player to the first frame drawn in `colour`.
// `onUpdate` is what the renderer's update callback runs.
std::optional<double> zap(MpvPlayer &player, MpvGlRenderer &renderer, GlTarget &target,
                          std::function<void()> &onUpdate, const QString &address, const QColor &colour)
{
    QEventLoop loop;
    QElapsedTimer clock;
    std::optional<double> result;
    onUpdate = [&] {
        if (result)
            return;
        renderer.render(target.fbo(), kFrame);
        if (shows(target, colour)) {
            result = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    };
    const auto failed = QObject::connect(&player, &MpvPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    player.open(address);
    loop.exec();
    QObject::disconnect(failed);
    onUpdate = [&renderer, &target] { renderer.render(target.fbo(), kFrame); };
    return result;
}

void report(const char *what, std::vector<double> v, int failures)
{
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        std::printf("%-28s no zap reached its picture (%d failed)\n", what, failures);
        return;
    }
    std::printf("%-28s median %7.1f ms   worst %7.1f ms   (%zu zaps, %d failed)\n", what, v[v.size() / 2],
                v.back(), v.size(), failures);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int zaps = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QString error;
    if (!prepareMpv(&error)) {
        std::fprintf(stderr, "zapping_bench: %s\n", qPrintable(error));
        return 1;
    }
    GlTarget target(kFrame);
    if (!target.create()) {
        std::fprintf(stderr, "zapping_bench: no OpenGL here; run it under xvfb-run -a\n");
        return 2;
    }
    QProcess provider;
    const QString base = startSimulator(provider, {QStringLiteral("--channels"), QStringLiteral("50")});
    if (base.isEmpty()) {
        std::fprintf(stderr, "zapping_bench: the provider simulator did not start\n");
        return 1;
    }
    auto address = [&base](int n) { return base + QStringLiteral("/live/demo/demo/%1.ts").arg(n); };

    MpvPlayer player(PlayerOutput{true, false});
    QObject receiver;
    std::function<void()> onUpdate = [] {};
    MpvGlRenderer renderer(player.core(), [&receiver, &onUpdate] {
        QMetaObject::invokeMethod(
            &receiver, [&onUpdate] { onUpdate(); }, Qt::QueuedConnection);
    });
    if (!renderer.isValid()) {
        std::fprintf(stderr, "zapping_bench: no render context\n");
        return 1;
    }
    std::vector<double> ours, cli;
    int oursFailed = 0, cliFailed = 0;
    // The first channel is not counted: it is a start, not a zap.
    if (!zap(player, renderer, target, onUpdate, address(1), clipColour(1)))
        ++oursFailed;
    for (int i = 0; i < zaps; ++i) {
        const int n = 2 + i;
        if (auto ms = zap(player, renderer, target, onUpdate, address(n), clipColour(n)))
            ours.push_back(*ms);
        else
            ++oursFailed;
    }
    player.dispose();
    for (int i = 0; i < zaps; ++i) {
        if (const auto start = cliStart(address(2 + i), kTimeoutMs))
            cli.push_back(start->openToFrame);
        else
            ++cliFailed;
    }
    std::printf("Zapping over %d live channels of the simulator (endless MPEG-TS, key frame every second)\n",
                zaps);
    report("ours (open to new picture)", ours, oursFailed);
    report("mpv command line (headless)", cli, cliFailed);
    if (!ours.empty() && !cli.empty()) {
        std::sort(ours.begin(), ours.end());
        std::sort(cli.begin(), cli.end());
        std::printf("median ratio ours / mpv: %.2f\n", ours[ours.size() / 2] / cli[cli.size() / 2]);
    }
    provider.kill();
    provider.waitForFinished(5000);
    return 0;
}
