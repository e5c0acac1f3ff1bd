// Zapping: one player steps through the provider simulator's live channels, and for each step the time
// from opening the new address to the first drawn frame that shows the new channel (each channel has a
// colour of its own) is taken. The mpv command-line player opens the same addresses headless, and its own
// log gives the time from opening to its first video frame. Prints median and worst of both over 20 zaps.
//
// Needs OpenGL: run it as `xvfb-run -a bench/zapping_bench [ZAPS]`. Looks for mirelo-demo-provider in
// ../bin and the media in ../media next to the benchmark, or in MIRELO_BIN_DIR and MIRELO_MEDIA_DIR.

#include "mpv_cli_start.h"
#include "player/mpv_gl_renderer.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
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

QString locate(const char *variable, const QString &fallback)
{
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(fallback) : set;
}

// The colour of channel n's clip (tools/demo-provider/make-live-media).
QColor clipColour(int n)
{
    return QColor::fromHsvF(double((((n - 1) % 50 + 1) * 137) % 360) / 360.0, 0.75, 0.8);
}

// An offscreen GL framebuffer the player draws into; reads back one pixel above the channel number.
class GlTarget {
public:
    bool create()
    {
        m_surface.create();
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            return false;
        m_gl.initializeOpenGLFunctions();
        m_gl.glGenRenderbuffers(1, &m_colour);
        m_gl.glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        m_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFrame.width(), kFrame.height());
        m_gl.glGenFramebuffers(1, &m_fbo);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        m_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        return m_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    unsigned int fbo() const { return m_fbo; }

    bool shows(const QColor &colour)
    {
        unsigned char p[4] = {};
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        // Rows count from the bottom: this is near the top, in the middle.
        m_gl.glReadPixels(kFrame.width() / 2, kFrame.height() * 7 / 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return qAbs(p[0] - colour.red()) < 40 && qAbs(p[1] - colour.green()) < 40 &&
               qAbs(p[2] - colour.blue()) < 40;
    }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QOpenGLFunctions m_gl;
    GLuint m_fbo = 0;
    GLuint m_colour = 0;
};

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
        if (target.shows(colour)) {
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
    GlTarget target;
    if (!target.create()) {
        std::fprintf(stderr, "zapping_bench: no OpenGL here; run it under xvfb-run -a\n");
        return 2;
    }
    QProcess provider;
    provider.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    provider.start(locate("MIRELO_BIN_DIR", QStringLiteral("../bin")) +
                       QStringLiteral("/mirelo-demo-provider"),
                   {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--channels"), QStringLiteral("50"), QStringLiteral("--media"),
                    locate("MIRELO_MEDIA_DIR", QStringLiteral("../media"))});
    if (!provider.waitForStarted(10000) || !provider.waitForReadyRead(20000)) {
        std::fprintf(stderr, "zapping_bench: the provider simulator did not start\n");
        return 1;
    }
    const QString base = QString::fromUtf8(provider.readLine()).trimmed();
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
