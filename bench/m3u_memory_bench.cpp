// Peak memory (the whole process's VmHWM) of `mirelo-cli m3u parse` on big playlists, with --summary and
// with the full JSON output (sent to /dev/null): mixed playlists of 100,000 and 1,000,000 entries, beside the
// npm parsers iptv-playlist-parser and m3u-parser-generator on the same files, and a playlist of 500,000
// episodes.
// Usage: m3u_memory_bench [MIRELO_CLI]   (default: the mirelo-cli of this build)
// With MIRELO_BENCH_BASELINE_BUILD naming the build folder of an earlier commit, its bin/mirelo-cli is
// measured on the same files in the same run.
#include "bench_process.h"
#include "m3u_peers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <functional>

namespace {

// Writes the playlist header, then each generated entry, into one buffer that is flushed to the
// file in large pieces. The generator's own memory stays near the flush size even for a million
// entries.
void writeInPieces(const QString &path, int entries, const std::function<QByteArray(int)> &entry)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray piece = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i) {
        piece += entry(i);
        // 8 << 20 is 8,388,608 bytes (8 MiB). The buffer is written and emptied once it passes
        // that, so a single piece is at most 8 MiB plus one entry.
        if (piece.size() > (8 << 20)) {
            file.write(piece);
            piece.clear();
        }
    }
    // Writes what is left, from just "#EXTM3U\n" when entries is 0 up to a nearly full piece.
    file.write(piece);
}

// 60 % live channels (250 groups), 20 % movies, 20 % episodes, as in the parse benchmark.
QByteArray mixedEntry(int i, int entries)
{
    // Integer division sets the shares. For 100,000 entries there are 60,000 live, 20,000 movies
    // and 20,000 episodes; any remainder of entries not divisible by ten falls to the episodes.
    const int live = entries * 6 / 10, movies = entries * 2 / 10;
    if (i < live)
        return QStringLiteral(
                   "#EXTINF:-1 tvg-id=\"ch%1\" tvg-name=\"Channel %1 HD\" "
                   "tvg-logo=\"http://l.example/%1.png\" "
                   "group-title=\"Group %2\",Channel %1 HD\nhttp://p.example:8080/live/u/p/%1.ts\n")
            .arg(i)
            .arg(i % 250)
            .toUtf8();
    // Movies spread over 40 groups by i % 40.
    if (i < live + movies)
        return QStringLiteral("#EXTINF:-1 tvg-name=\"Movie %1 (2020)\" tvg-logo=\"http://c.example/m%1.jpg\" "
                              "group-title=\"Movies %2\",Movie %1\nhttp://p.example:8080/movie/u/p/%1.mp4\n")
            .arg(i)
            .arg(i % 40)
            .toUtf8();
    // e counts episodes from zero. Each series has 40 of them: 4 seasons of 10, zero-padded to two
    // digits. For e = 57 that gives series 1, season "02", episode "08", group "Series 27". The
    // address uses i, so it stays distinct from live and movie addresses.
    const int e = i - live - movies;
    return QStringLiteral("#EXTINF:-1 tvg-name=\"Series %1 S%2 E%3\" tvg-logo=\"http://c.example/s%1.jpg\" "
                          "group-title=\"Series %4\",x\nhttp://p.example:8080/series/u/p/%5.mkv\n")
        .arg(e / 40)
        .arg((e / 10) % 4 + 1, 2, 10, QLatin1Char('0'))
        .arg(e % 10 + 1, 2, 10, QLatin1Char('0'))
        .arg(e % 30)
        .arg(i)
        .toUtf8();
}

// One show per 100 episodes, 10 seasons of 10, all in the single group "Shows". For i = 1234 that
// gives "Show 12 S04 E05".
QByteArray episodeEntry(int i)
{
    return QStringLiteral("#EXTINF:-1 tvg-name=\"Show %1 S%2 E%3\" "
                          "group-title=\"Shows\",x\nhttp://p.example/series/%4.mp4\n")
        .arg(i / 100)
        .arg((i / 10) % 10 + 1, 2, 10, QLatin1Char('0'))
        .arg(i % 10 + 1, 2, 10, QLatin1Char('0'))
        .arg(i)
        .toUtf8();
}

// For each non-empty program, runs --summary and then full JSON output, printing time, peak memory
// and the peak's ratio to the file size. Only this build's --summary figures are kept for the
// comparison with the peers.
void measure(const QString &cli, const QString &playlist, bool withPeers = false,
             const QString &baselineCli = {})
{
    const double fileMiB = QFileInfo(playlist).size() / 1048576.0;
    std::printf("%s (%.0f MiB)\n", qPrintable(QFileInfo(playlist).fileName()), fileMiB);
    ProcessFigures ours;
    for (const QString &program : {cli, baselineCli}) {
        if (program.isEmpty())
            continue;
        const char *who = program == cli ? "" : "baseline ";
        for (const bool summary : {true, false}) {
            QStringList args{"m3u", "parse", playlist};
            if (summary)
                args.insert(2, "--summary");
            const QString label = QString::fromLatin1(who) + (summary ? "--summary" : "full JSON");
            const ProcessFigures f = runMeasured(program, args);
            if (!f.ok) {
                std::printf("  %-22s failed\n", qPrintable(label));
                continue;
            }
            std::printf("  %-22s %7.0f ms  peak %7.0f MiB  (%.1fx the file)\n", qPrintable(label), f.ms,
                        f.peakKiB / 1024.0, f.peakKiB / 1024.0 / fileMiB);
            if (summary && program == cli)
                ours = f;
        }
    }
    // The peers run only when asked for and when install() finds or installs both packages.
    if (!withPeers || !m3u_peers::install())
        return;
    for (const char *name : m3u_peers::kNames) {
        const ProcessFigures peer = m3u_peers::run(name, playlist);
        if (!peer.ok) {
            std::printf("  %-22s failed (node)\n", name);
            continue;
        }
        // The first ratio is the peer's time over ours; for 4,000 ms against 400 ms it prints
        // 10.0x, the goal stated in main. The second ratio is our peak as a fraction of the
        // peer's. Both ratios print 0 when our --summary run failed.
        std::printf("  %-22s %7.0f ms  peak %7.0f MiB  (%.1fx the file); --summary %.1fx faster, %.2f of its peak\n",
                    name, peer.ms, peer.peakKiB / 1024.0, peer.peakKiB / 1024.0 / fileMiB,
                    ours.ok ? peer.ms / ours.ms : 0.0, ours.ok ? double(ours.peakKiB) / double(peer.peakKiB) : 0.0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Without an argument, the path is taken relative to this benchmark's own folder.
    const QString cli = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QCoreApplication::applicationDirPath() + "/../bin/mirelo-cli";
    // The playlists are generated once into the cache folder. Later runs check only that a file
    // exists, so whatever file is there is reused.
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/mirelo-bench";
    QDir().mkpath(cache);

    constexpr int kSmallMixed = 100000, kMixed = 1000000, kEpisodes = 500000;
    const QString smallMixed = cache + "/bench-100k-mixed.m3u";
    const QString mixed = cache + "/bench-1m-mixed.m3u";
    const QString episodes = cache + "/bench-500k-episodes.m3u";
    if (!QFileInfo::exists(smallMixed))
        writeInPieces(smallMixed, kSmallMixed, [](int i) { return mixedEntry(i, kSmallMixed); });
    if (!QFileInfo::exists(mixed))
        writeInPieces(mixed, kMixed, [](int i) { return mixedEntry(i, kMixed); });
    if (!QFileInfo::exists(episodes))
        writeInPieces(episodes, kEpisodes, episodeEntry);
    const QString baselineBuild = qEnvironmentVariable("MIRELO_BENCH_BASELINE_BUILD");
    // Empty when the variable is unset, which makes measure() skip the baseline.
    const QString baselineCli = baselineBuild.isEmpty() ? QString() : baselineBuild + "/bin/mirelo-cli";
    std::printf("mirelo-cli: %s\n", qPrintable(cli));
    if (!baselineCli.isEmpty())
        std::printf("baseline:   %s\n", qPrintable(baselineCli));
    std::printf("goal against m3u-parser-generator: >= 10x faster, <= 0.25 of its peak\n");
    measure(cli, smallMixed, true, baselineCli);
    measure(cli, mixed, true, baselineCli);
    // The episode playlist is measured without the npm parsers.
    measure(cli, episodes, false, baselineCli);
    return 0;
}
