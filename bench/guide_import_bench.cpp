// The guide import on generated XMLTV files of growing size, plain and gzip, for a playlist of 1,000 of their
// channels: wall time, MB of XML a second and peak resident memory of `mirelo-cli guide import` (the same
// import the program runs), side by side with the npm parser @iptv/xmltv on the same files; then, in this
// process, the longest stall of the main thread while the import runs on a worker, and now/next query times.
//
//   guide_import_bench [--large | --refresh-only]
// --large adds 5,000 channels x 14 days, about 1.3 GB; --refresh-only runs only the in-process refresh of
// the 300 MB guide.
// Files go to a temporary folder (TMPDIR) and are removed at the end.

#include "bench_process.h"
#include "simulator_process.h"

#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_import_job.h"
#include "repositories/guide/guide_keeper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <time.h>

namespace {

// CPU seconds (user and system) of the finished children so far: on a shared machine the wall time says
// more about the neighbours than about the import.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Size {
    const char *label;
    int channels;
    int days;
};

bool download(const QString &address, const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QNetworkAccessManager http;
    QNetworkReply *reply = http.get(QNetworkRequest(QUrl(address)));
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { out.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::minutes(30), &loop, &QEventLoop::quit);
    loop.exec();
    out.write(reply->readAll());
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

bool gzipFile(const QString &from, const QString &to)
{
    QFile in(from);
    gzFile out = gzopen(QFile::encodeName(to).constData(), "wb6");
    if (!in.open(QIODevice::ReadOnly) || !out)
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = in.read(chunk.data(), chunk.size())) > 0;)
        gzwrite(out, chunk.constData(), unsigned(n));
    return gzclose(out) == Z_OK;
}

// "name N" lines of a figure file.
double figure(const QByteArray &text, const char *name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().toDouble();
    }
    return -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void runOurs(const QString &label, const QString &kind, const QString &file, const QString &playlist,
             const QString &folder)
{
    const QString figures = folder + QStringLiteral("/ours.txt");
    const QString database = folder + QStringLiteral("/bench-guide.sqlite");
    GuideDatabase::remove(database);
    const double cpuBefore = childCpuSeconds();
    const ProcessFigures run =
        runMeasured(locate("MIRELO_BIN_DIR", QStringLiteral("../bin")) + QStringLiteral("/mirelo-cli"),
                    {QStringLiteral("guide"), QStringLiteral("import"), file, QStringLiteral("--channels"),
                     playlist, QStringLiteral("--database"), database},
                    figures);
    const double cpu = childCpuSeconds() - cpuBefore;
    const QByteArray text = readAll(figures);
    const double xmlMiB = figure(text, "xml MiB");
    const double mb = xmlMiB * 1.048576;
    std::printf("%-7s %-5s mirelo-cli     %s  file %7.1f MB  XML %7.1f MB  %6.2f s  %6.1f MB/s  cpu %6.2f s  "
                "%6.1f MB/cpu-s  peak %6.1f MiB  channels %4.0f  programmes %7.0f\n",
                qPrintable(label), qPrintable(kind), run.ok ? "ok    " : "FAILED",
                QFileInfo(file).size() / 1e6, mb, run.ms / 1000, mb / (run.ms / 1000), cpu, mb / cpu,
                run.peakKiB / 1024.0, figure(text, "channels matched"), figure(text, "programmes kept"));
    std::fflush(stdout);
}

void runPeer(const QString &label, const QString &kind, const QString &file, const QString &playlist,
             const QString &folder, double xmlMB)
{
    const QString figures = folder + QStringLiteral("/peer.txt");
    const double cpuBefore = childCpuSeconds();
    const ProcessFigures run =
        runMeasured(QStringLiteral("node"),
                    {QStringLiteral("--max-old-space-size=16384"),
                     QStringLiteral(MIRELO_GUIDE_PEER_DIR "/parse.mjs"), file, playlist},
                    figures);
    const double cpu = childCpuSeconds() - cpuBefore;
    const QByteArray text = readAll(figures);
    if (!run.ok) {
        std::printf(
            "%-7s %-5s @iptv/xmltv    FAILED  after %.2f s, peak %.1f MiB (a string of the whole file "
            "cannot be made at this size)\n",
            qPrintable(label), qPrintable(kind), run.ms / 1000, run.peakKiB / 1024.0);
    } else {
        std::printf(
            "%-7s %-5s @iptv/xmltv    ok      file %7.1f MB  XML %7.1f MB  %6.2f s  %6.1f MB/s  cpu %6.2f s  "
            "%6.1f MB/cpu-s  peak %6.1f MiB  programmes %7.0f (no window)\n",
            qPrintable(label), qPrintable(kind), QFileInfo(file).size() / 1e6, xmlMB, run.ms / 1000,
            xmlMB / (run.ms / 1000), cpu, xmlMB / cpu, run.peakKiB / 1024.0, figure(text, "programmes kept"));
    }
    std::fflush(stdout);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The main thread's events, each timed: its own CPU for the event (what it does itself, which the load of
// the machine does not lengthen) and the wall time (which it does), the longest of each and what it was.
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    struct Longest {
        double ms = 0;
        QString what;
    };
    struct Figures {
        Longest cpu, wall;
        qint64 events = 0;
    };

    void startTiming() { m_figures = {}, m_timing = true; }
    Figures stopTiming() { return m_timing = false, m_figures; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Only the outermost event: one handled inside another (a nested loop) is part of it.
        if (!m_timing || m_depth > 0 || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        const int type = event->type();
        const char *receiverClass = receiver->metaObject()->className();
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double wallMs = double(wall.nsecsElapsed()) / 1e6, cpuMs = threadCpuMs() - cpuBefore;
        --m_depth;
        ++m_figures.events;
        const auto what = [&] { return QStringLiteral("event %1 to %2").arg(type).arg(QLatin1String(receiverClass)); };
        if (cpuMs > m_figures.cpu.ms)
            m_figures.cpu = {cpuMs, what()};
        if (wallMs > m_figures.wall.ms)
            m_figures.wall = {wallMs, what()};
        return handled;
    }

private:
    bool m_timing = false;
    int m_depth = 0;
    Figures m_figures;
};

struct Gaps {
    qint64 longestMs = 0;
    double cpuMs = 0; // this thread's own work meanwhile, the timer's included
    TimedApplication::Figures events;
};

// The longest gap between the ticks of a 5 ms timer on this thread while `running` says so: how long the
// thread that would draw the window was kept from its events, and how much of that was its own work.
Gaps longestGap(const std::function<bool()> &running, std::chrono::milliseconds limit)
{
    auto *app = static_cast<TimedApplication *>(QCoreApplication::instance());
    const double cpuBefore = threadCpuMs();
    QElapsedTimer gap, total;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!running() || total.elapsed() >= limit.count())
            loop.quit();
    });
    gap.start();
    total.start();
    tick.start(5);
    poll.start(20);
    app->startTiming();
    loop.exec();
    const TimedApplication::Figures events = app->stopTiming();
    tick.stop();
    return {std::max(longest, gap.elapsed()), threadCpuMs() - cpuBefore, events};
}

void printGaps(const char *label, const Gaps &gaps)
{
    std::printf("  %s: longest gap of a 5 ms timer %lld ms; the thread's CPU %.0f ms in all over %lld events; "
                "the longest event by its own CPU %.2f ms (%s), by wall time %.2f ms (%s)\n",
                label, gaps.longestMs, gaps.cpuMs, gaps.events.events, gaps.events.cpu.ms,
                qPrintable(gaps.events.cpu.what), gaps.events.wall.ms, qPrintable(gaps.events.wall.what));
}

// The program's own refresh, as the window runs it: the keeper fetches the guide from the simulator on a
// worker and puts it in place on this thread, which keeps a 5 ms timer meanwhile and reads now/next for a
// screen of rows each time the guide changes, as the channel list does. The same timer with nothing
// running gives the machine's own noise. Then how long now/next takes for each playlist channel, the first
// query of a fresh connection apart.
void runInProcess(const QString &address, const QString &folder)
{
    QList<ChannelRef> channels;
    for (int c = 0; c < 2000; c += 2) {
        ChannelModel channel;
        channel.id = QString::number(c);
        channel.tvgId = QStringLiteral("gen%1.guide").arg(c);
        channel.title = QStringLiteral("Generated %1").arg(c);
        channels.append(ChannelRef::make(channel));
    }
    const Gaps idle = longestGap([] { return true; }, std::chrono::seconds(3));

    GuideKeeper keeper(folder + QStringLiteral("/keeper"));
    int rowsOnAir = 0;
    QObject::connect(keeper.nowNext(), &GuideNowNextSource::changed, [&] {
        rowsOnAir = 0;
        for (qsizetype i = 0; i < 40; ++i)
            rowsOnAir += keeper.nowNext()->nowTitle(channels[i]->id()).isEmpty() ? 0 : 1;
    });
    QString failure;
    QObject::connect(&keeper, &GuideKeeper::refreshFailed, [&failure](const QString &why) { failure = why; });
    const auto refresh = [&](const char *what, const std::function<void()> &start) {
        QElapsedTimer clock;
        clock.start();
        failure.clear();
        start();
        const Gaps busy = longestGap([&keeper] { return keeper.importing(); }, std::chrono::minutes(20));
        const auto db = GuideDatabase::open(keeper.databasePath());
        std::printf("in process, %s: the keeper's refresh on a worker %s in %.1f s, %lld programmes, %d of 40 "
                    "rows on air\n",
                    what, failure.isEmpty() && db ? "ok" : qPrintable(failure), clock.elapsed() / 1000.0,
                    db ? db->programmeCount() : 0, rowsOnAir);
        printGaps("main thread during the refresh", busy);
    };
    refresh("first import", [&] { keeper.select(GuidePlaylist{QStringLiteral("bench"), {address}, channels, 0}); });
    // Another shift reads the guide again whatever its age: the new guide replaces the one on screen.
    refresh("replacing the guide on screen", [&] { keeper.setShift(1); });
    printGaps("main thread with nothing running, 3 s", idle);

    const auto db = GuideDatabase::open(keeper.databasePath());
    if (!db)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QElapsedTimer one;
    one.start();
    int found = db->nowNext(channels.first()->id(), now).now ? 1 : 0;
    const double first = one.nsecsElapsed() / 1000.0;
    double worst = 0;
    QElapsedTimer all;
    all.start();
    for (qsizetype i = 1; i < channels.size(); ++i) {
        one.restart();
        found += db->nowNext(channels[i]->id(), now).now ? 1 : 0;
        worst = std::max(worst, one.nsecsElapsed() / 1000.0);
    }
    std::printf("now/next for %lld channels: the first %.1f us, then %.1f us each on average, %.1f us at worst "
                "(%d on air)\n",
                qint64(channels.size()), first, all.nsecsElapsed() / 1000.0 / (channels.size() - 1), worst, found);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    const bool refreshOnly = app.arguments().contains(QStringLiteral("--refresh-only"));
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::fprintf(stderr, "no temporary folder\n"), 1;

    const QString peerModules = QStringLiteral(MIRELO_GUIDE_PEER_DIR "/node_modules/@iptv/xmltv");
    if (!refreshOnly && !QFileInfo::exists(peerModules)) {
        std::printf("installing @iptv/xmltv in %s\n", MIRELO_GUIDE_PEER_DIR);
        QProcess::execute(QStringLiteral("npm"), {QStringLiteral("install"), QStringLiteral("--no-audit"),
                                                  QStringLiteral("--no-fund"), QStringLiteral("--prefix"),
                                                  QStringLiteral(MIRELO_GUIDE_PEER_DIR)});
    }
    const bool peer = !refreshOnly && QFileInfo::exists(peerModules);

    // 1,000 of the generated channels, every other one, named in the playlist by tvg-id.
    const QString playlist = folder.filePath(QStringLiteral("playlist.m3u"));
    {
        QFile f(playlist);
        f.open(QIODevice::WriteOnly);
        f.write("#EXTM3U\n");
        for (int c = 0; c < 2000; c += 2)
            f.write(QStringLiteral("#EXTINF:-1 tvg-id=\"gen%1.guide\" group-title=\"Bench\",Generated %1\n"
                                   "http://127.0.0.1:1/live/%1.ts\n")
                        .arg(c)
                        .toUtf8());
    }

    QList<Size> sizes{{"100 MB", 2000, 3}, {"300 MB", 2000, 8}};
    if (refreshOnly)
        sizes = {{"300 MB", 2000, 8}};
    if (large)
        sizes.append({"1.3 GB", 5000, 14});
    std::printf("guide import: a playlist of 1,000 channels; each file has programmes every half hour with a "
                "description\n");
    for (const Size &size : sizes) {
        QProcess provider;
        const QString base =
            startSimulator(provider, {QStringLiteral("--guide-channels"), QString::number(size.channels),
                                      QStringLiteral("--guide-days"), QString::number(size.days)});
        const QString plain = folder.filePath(QStringLiteral("guide.xml"));
        const QString packed = plain + QStringLiteral(".gz");
        const QString address = base + QStringLiteral("/epg/generated.xml");
        if (refreshOnly) {
            runInProcess(address, folder.path());
            break;
        }
        const bool fetched = !base.isEmpty() && download(address, plain);
        if (!fetched || !gzipFile(plain, packed)) {
            std::printf("%s: the generated guide could not be made\n", size.label);
            return 1;
        }
        const QString label = QString::fromLatin1(size.label);
        std::printf("-- %s: %d channels x %d days\n", size.label, size.channels, size.days);
        runOurs(label, QStringLiteral("plain"), plain, playlist, folder.path());
        runOurs(label, QStringLiteral("gzip"), packed, playlist, folder.path());
        if (peer)
            runPeer(label, QStringLiteral("plain"), plain, playlist, folder.path(),
                    QFileInfo(plain).size() / 1e6);
        if (size.days == 8)
            runInProcess(address, folder.path());
        provider.kill();
        provider.waitForFinished(10000);
        QFile::remove(plain);
        QFile::remove(packed);
    }
    return 0;
}
