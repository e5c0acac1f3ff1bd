// Start-up of playback: the time from open to the first drawn frame, for a movie and for live streams
// served over HTTP by the provider simulator on loopback. Our player draws through libmpv's render API
// into an offscreen OpenGL framebuffer (the path of the video item, without a window); the mpv
// command-line player opens the same address without video or sound output, and its own log gives the
// time from opening the address to its first video frame. Prints both, their ratio, and the command-line
// player's time from process start as well.
//
// Needs OpenGL: on a machine without a display run it as `xvfb-run -a bench/player_start_bench [RUNS]`.
// Looks for mirelo-demo-provider in ../bin and the media in ../media next to the benchmark, or in
// MIRELO_BIN_DIR and MIRELO_MEDIA_DIR.

#include "gl_target.h"
#include "mpv_cli_start.h"
#include "player/mpv_gl_renderer.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "simulator_process.h"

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
#include <optional>
#include <vector>

namespace {

constexpr QSize kFrame(640, 360);
constexpr int kTimeoutMs = 30000;

// True when more than a tenth of the framebuffer is not black: a picture, not the empty background.
bool showsPicture(GlTarget &target)
{
    const auto &pixels = target.read(0, 0, kFrame.width(), kFrame.height());
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += (pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40);
    return lit * 10 > pixels.size() / 4;
}

// Milliseconds from open() to the first frame with a picture in it.
std::optional<double> ourStart(GlTarget &target, const QString &address)
{
    MpvPlayer player(PlayerOutput{true, false});
    QObject receiver;
    QEventLoop loop;
    QElapsedTimer clock;
    std::optional<double> result;
    MpvGlRenderer *rendererRef = nullptr;
    auto draw = [&] {
        if (result || !rendererRef)
            return;
        rendererRef->render(target.fbo(), kFrame);
        if (showsPicture(target)) {
            result = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    };
    MpvGlRenderer renderer(player.core(), [&receiver, &draw] {
        QMetaObject::invokeMethod(&receiver, draw, Qt::QueuedConnection);
    });
    if (!renderer.isValid())
        return std::nullopt;
    rendererRef = &renderer;
    QObject::connect(&player, &MpvPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    player.open(address);
    loop.exec();
    rendererRef = nullptr;
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QString error;
    if (!prepareMpv(&error)) {
        std::fprintf(stderr, "player_start_bench: %s\n", qPrintable(error));
        return 1;
    }
    GlTarget target(kFrame);
    if (!target.create()) {
        std::fprintf(stderr, "player_start_bench: no OpenGL here; run it under xvfb-run -a\n");
        return 2;
    }

    QProcess provider;
    const QString base = startSimulator(provider);
    if (base.isEmpty()) {
        std::fprintf(stderr, "player_start_bench: the provider simulator did not start\n");
        return 1;
    }

    const struct {
        const char *label;
        QString path;
    } cases[] = {
        {"movie (MP4 over HTTP)", QStringLiteral("/movie/demo/demo/1.mp4")},
        {"live channel (MPEG-TS)", QStringLiteral("/live/demo/demo/1.ts")},
        {"live channel (HLS)", QStringLiteral("/live/demo/demo/1.m3u8")},
    };

    std::printf("Open to first drawn frame, median of %d runs, milliseconds\n", runs);
    std::printf("%-24s %10s %10s %8s %16s\n", "address", "mirelo", "mpv", "ratio", "mpv from launch");
    int status = 0;
    for (const auto &c : cases) {
        std::vector<double> ours, cli, launch;
        for (int i = 0; i < runs; ++i) {
            if (const auto t = ourStart(target, base + c.path))
                ours.push_back(*t);
            if (const auto t = cliStart(base + c.path)) {
                cli.push_back(t->openToFrame);
                launch.push_back(t->processToFrame);
            }
        }
        if (ours.empty() || cli.empty()) {
            std::printf("%-24s %10s\n", c.label, ours.empty() ? "no frame (mirelo)" : "no frame (mpv)");
            status = 1;
            continue;
        }
        const double a = median(ours), b = median(cli);
        std::printf("%-24s %10.1f %10.1f %7.2fx %16.1f\n", c.label, a, b, a / b, median(launch));
    }
    provider.kill();
    provider.waitForFinished(5000);
    return status;
}
