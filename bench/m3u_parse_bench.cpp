// Parses a generated 100,000-entry M3U playlist with `mirelo-cli m3u parse --summary` and, in the same run,
// with the npm package iptv-playlist-parser 0.15.2 under node; prints time and peak memory of both. With
// MIRELO_BENCH_BASELINE_CLI naming another mirelo-cli, that one is measured on the same file too.
#include "bench_process.h"
#include "repositories/content/m3u_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kEntries = 100000;
constexpr int kRuns = 3;

// 60 % live (250 groups), 20 % movies, 20 % episodes (series of 4 seasons of 10 episodes).
void writePlaylist(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "#EXTM3U\n";
    text.reserve(24 * 1024 * 1024);
    const int live = kEntries * 6 / 10, movies = kEntries * 2 / 10, episodes = kEntries - live - movies;
    for (int i = 0; i < live; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"ch%1.example\" tvg-name=\"Channel %1 HD\" "
                               "tvg-logo=\"http://logos.example.com/picons/channel-%1-logo.png\" "
                               "group-title=\"Group %2 | Country\",Channel %1 HD\n"
                               "http://provider.example.com:8080/live/username123/password456/%1.ts\n")
                    .arg(i)
                    .arg(i % 250)
                    .toUtf8();
    }
    for (int i = 0; i < movies; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"\" tvg-name=\"Movie Title Number %1 (2020)\" "
                               "tvg-logo=\"http://images.example.com/covers/movie-%1-cover.jpg\" "
                               "group-title=\"Movies %2 | Genre\",Movie Title Number %1 (2020)\n"
                               "http://provider.example.com:8080/movie/username123/password456/%1.mp4\n")
                    .arg(live + i)
                    .arg(i % 40)
                    .toUtf8();
    }
    for (int i = 0; i < episodes; ++i) {
        const int series = i / 40, season = (i / 10) % 4 + 1, episode = i % 10 + 1;
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"\" tvg-name=\"Series Name %1 S%2 E%3\" "
                               "tvg-logo=\"http://images.example.com/covers/series-%1-cover.jpg\" "
                               "group-title=\"Series %4 | Genre\",Series Name %1 S%2 E%3\n"
                               "http://provider.example.com:8080/series/username123/password456/%5.mkv\n")
                    .arg(series)
                    .arg(season, 2, 10, QLatin1Char('0'))
                    .arg(episode, 2, 10, QLatin1Char('0'))
                    .arg(series % 30)
                    .arg(live + movies + i)
                    .toUtf8();
    }
    file.write(text);
}

ProcessFigures best(const QString &program, const QStringList &args)
{
    ProcessFigures best;
    for (int i = 0; i < kRuns; ++i) {
        const ProcessFigures f = runMeasured(program, args);
        if (!f.ok)
            return f;
        if (!best.ok || f.ms < best.ms)
            best = f;
        best.peakKiB = std::max(best.peakKiB, f.peakKiB);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/mirelo-bench";
    QDir().mkpath(cache);
    const QString playlist = cache + "/bench-100k.m3u";
    if (!QFileInfo::exists(playlist))
        writePlaylist(playlist);
    const double mib = QFileInfo(playlist).size() / 1048576.0;
    std::printf("playlist: %d entries, %.1f MiB (%s)\n", kEntries, mib, qPrintable(playlist));

    const QString cli = QCoreApplication::applicationDirPath() + "/../bin/mirelo-cli";
    const ProcessFigures ours = best(cli, {"m3u", "parse", "--summary", playlist});
    if (!ours.ok) {
        std::fprintf(stderr, "mirelo-cli m3u parse failed\n");
        return 1;
    }
    std::printf(
        "mirelo-cli m3u parse:  %8.0f ms  peak %7.1f MiB   (whole process: start, read, parse, exit)\n",
        ours.ms, ours.peakKiB / 1024.0);
    // Another build of the program to set beside this one in the same run (an earlier commit, say).
    const QString baselineCli = qEnvironmentVariable("MIRELO_BENCH_BASELINE_CLI");
    if (!baselineCli.isEmpty()) {
        const ProcessFigures before = best(baselineCli, {"m3u", "parse", "--summary", playlist});
        if (before.ok)
            std::printf("baseline m3u parse:    %8.0f ms  peak %7.1f MiB   (%s)\n", before.ms,
                        before.peakKiB / 1024.0, qPrintable(baselineCli));
        else
            std::printf("baseline m3u parse: the run of %s failed\n", qPrintable(baselineCli));
    }
    {
        QFile file(playlist);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        double bestMs = 1e9;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer timer;
            timer.start();
            const M3uCatalogue catalogue = M3uParser::parse(bytes);
            bestMs = std::min(bestMs, timer.nsecsElapsed() / 1e6);
        }
        std::printf("  of which the parse:  %8.0f ms  (in-process, best of %d)\n", bestMs, kRuns);
    }

    // The reference parser comes from the npm registry into the cache folder, once.
    const QString npmDir = cache + "/npm";
    const QString package = npmDir + "/node_modules/iptv-playlist-parser";
    if (!QFileInfo::exists(package + "/package.json")) {
        QDir().mkpath(npmDir);
        const int rc = QProcess::execute("npm", {"install", "--prefix", npmDir, "--no-audit", "--no-fund",
                                                 "--silent", "iptv-playlist-parser@0.15.2"});
        if (rc != 0) {
            std::printf("iptv-playlist-parser: not available (npm install failed), no comparison\n");
            return 0;
        }
    }
    const QString script = QStringLiteral("const p=require(%1);const t=require('fs').readFileSync(%2,'utf8');"
                                          "const r=p.parse(t);console.log(r.items.length)")
                               .arg("'" + package + "'", "'" + playlist + "'");
    const ProcessFigures node = best("node", {"-e", script});
    if (!node.ok) {
        std::printf("iptv-playlist-parser: the node run failed, no comparison\n");
        return 0;
    }
    std::printf("iptv-playlist-parser:  %8.0f ms  peak %7.1f MiB   (node, npm 0.15.2)\n", node.ms,
                node.peakKiB / 1024.0);
    std::printf("ratio: %.1fx faster, %.2f of its peak memory (goal: >= 20x faster, <= 0.33 of the memory)\n",
                node.ms / ours.ms, double(ours.peakKiB) / double(node.peakKiB));
    return 0;
}
