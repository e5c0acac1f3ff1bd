// Parses generated M3U playlists of 100,000 and 1,000,000 entries with `mirelo-cli m3u parse --summary`,
// with the program's own path (the saved, encrypted copy in the playlist's store -> records, 100,000
// entries) and, in the same run, with the npm parsers iptv-playlist-parser and m3u-parser-generator under
// node; prints time and peak memory (the whole process's VmHWM) of each.
// An earlier build measured in the same run: MIRELO_BENCH_BASELINE_BUILD names its build folder; its
// bin/mirelo-cli (or MIRELO_BENCH_BASELINE_CLI) parses the same files and its bench/m3u_parse_bench (or
// MIRELO_BENCH_BASELINE_OWN_PATH, any program that takes "--own-path DIR") loads the same saved copy.
#include "bench_process.h"
#include "m3u_peers.h"
#include "repositories/content/content_repository.h"
#include "repositories/content/m3u_parser.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/word_table.h"
#include "shared/utils/single_heap.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QTemporaryDir>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 3;

// 60 % live (250 groups), 20 % movies, 20 % episodes (series of 4 seasons of 10 episodes).
void writePlaylist(const QString &path, int entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "#EXTM3U\n";
    auto written = [&] {
        if (text.size() >= (8 << 20)) {
            file.write(text);
            text.clear();
        }
    };
    const int live = entries * 6 / 10, movies = entries * 2 / 10, episodes = entries - live - movies;
    for (int i = 0; i < live; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"ch%1.example\" tvg-name=\"Channel %1 HD\" "
                               "tvg-logo=\"http://logos.example.com/picons/channel-%1-logo.png\" "
                               "group-title=\"Group %2 | Country\",Channel %1 HD\n"
                               "http://provider.example.com:8080/live/username123/password456/%1.ts\n")
                    .arg(i)
                    .arg(i % 250)
                    .toUtf8();
        written();
    }
    for (int i = 0; i < movies; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"\" tvg-name=\"Movie Title Number %1 (2020)\" "
                               "tvg-logo=\"http://images.example.com/covers/movie-%1-cover.jpg\" "
                               "group-title=\"Movies %2 | Genre\",Movie Title Number %1 (2020)\n"
                               "http://provider.example.com:8080/movie/username123/password456/%1.mp4\n")
                    .arg(live + i)
                    .arg(i % 40)
                    .toUtf8();
        written();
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
        written();
    }
    file.write(text);
}

// The services the program loads an M3U playlist with, over the stores in `dir`.
struct OwnPath {
    KeyValueStores stores;
    std::unique_ptr<StorageRepository> storage;
    DataEncodeRepository encode;
    WordTable words;
    std::unique_ptr<ContentRepository> content;

    bool open(const QString &dir)
    {
        stores.init(dir + "/data");
        storage = std::make_unique<StorageRepository>(stores, std::make_unique<ValueProtector>(dir + "/key"));
        if (!QCoro::waitFor(storage->initCoreStorage()) || !QCoro::waitFor(storage->initDataStroage("bench")))
            return false;
        content = std::make_unique<ContentRepository>(*storage, words);
        return true;
    }
};

// Saves `playlist` as the program does after a download: encrypted JSON text, refreshed this hour.
bool saveCopy(const QString &dir, const QString &playlist)
{
    OwnPath own;
    QFile file(playlist);
    if (!own.open(dir) || !file.open(QIODevice::ReadOnly))
        return false;
    own.storage->saveStringBytes(store_keys::savedM3uData,
                                 ContentRepository::jsonStringEncode(QString::fromUtf8(file.readAll())));
    own.storage->saveStringData(store_keys::savedM3uData + store_keys::updateDateSuffix,
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH")));
    own.storage->dataHive()->flushed().waitForFinished();
    own.storage->coreHive()->flushed().waitForFinished();
    return true;
}

// The child that measures the program's own path: open the stores, then the saved copy to records.
int childOwnPath(const QString &dir)
{
    OwnPath own;
    if (!own.open(dir))
        return 1;
    // Nothing answers there: a copy that could not be used fails the run rather than being downloaded.
    QElapsedTimer clock;
    clock.start();
    const std::optional<M3uCatalogue> catalogue = QCoro::waitFor(own.content->parseM3U("http://127.0.0.1:9/x"));
    if (!catalogue)
        return 1;
    std::printf("%.0f %lld\n", clock.nsecsElapsed() / 1e6,
                qlonglong(catalogue->channels.size() + catalogue->movies.size() + catalogue->series.size()));
    return 0;
}

ProcessFigures best(const QString &program, const QStringList &args, const QString &outPath = "/dev/null",
                    int runs = kRuns)
{
    ProcessFigures best;
    for (int i = 0; i < runs; ++i) {
        const ProcessFigures f = runMeasured(program, args, outPath);
        if (!f.ok)
            return f;
        if (!best.ok || f.ms < best.ms)
            best = f;
        best.peakKiB = std::max(best.peakKiB, f.peakKiB);
    }
    return best;
}

void printRow(const char *label, const ProcessFigures &f, const QString &note = {})
{
    if (f.ok)
        std::printf("  %-32s %8.0f ms  peak %7.1f MiB  %s\n", label, f.ms, f.peakKiB / 1024.0, qPrintable(note));
    else
        std::printf("  %-32s the run failed  %s\n", label, qPrintable(note));
}

QString versus(const ProcessFigures &ours, const ProcessFigures &peer)
{
    if (!ours.ok || !peer.ok)
        return {};
    return QStringLiteral("(mirelo-cli %1x faster, %2 of its peak)")
        .arg(peer.ms / ours.ms, 0, 'f', 1)
        .arg(double(ours.peakKiB) / double(peer.peakKiB), 0, 'f', 2);
}

// The program's own path: a child of `program` loads the copy saved in `dir`; gives its figures and the
// time it took from the saved copy to the records, as it printed it.
std::pair<ProcessFigures, double> ownPath(const QString &program, const QString &dir)
{
    const ProcessFigures f = best(program, {"--own-path", dir}, dir + "/out.txt");
    QFile out(dir + "/out.txt");
    const QList<QByteArray> figures = out.open(QIODevice::ReadOnly) ? out.readAll().split(' ') : QList<QByteArray>();
    return {f, figures.value(0).toDouble()};
}

} // namespace

int main(int argc, char *argv[])
{
    useOneMallocArena(); // as the program does
    QCoreApplication app(argc, argv);
    if (argc == 3 && app.arguments().at(1) == QLatin1String("--own-path"))
        return childOwnPath(app.arguments().at(2));
    // Leaves a saved copy in a folder of one's choice, for a profiler or another build's --own-path.
    if (argc == 4 && app.arguments().at(1) == QLatin1String("--save-copy"))
        return saveCopy(app.arguments().at(2), app.arguments().at(3)) ? 0 : 1;
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/mirelo-bench";
    QDir().mkpath(cache);
    const QString cli = QCoreApplication::applicationDirPath() + "/../bin/mirelo-cli";
    // Another build of the program to set beside this one in the same run (an earlier commit, say).
    const QString baselineBuild = qEnvironmentVariable("MIRELO_BENCH_BASELINE_BUILD");
    QString baselineCli = qEnvironmentVariable("MIRELO_BENCH_BASELINE_CLI");
    QString baselineOwnPath = qEnvironmentVariable("MIRELO_BENCH_BASELINE_OWN_PATH");
    if (!baselineBuild.isEmpty()) {
        if (baselineCli.isEmpty())
            baselineCli = baselineBuild + "/bin/mirelo-cli";
        if (baselineOwnPath.isEmpty())
            baselineOwnPath = baselineBuild + "/bench/m3u_parse_bench";
    }
    if (!baselineCli.isEmpty())
        std::printf("baseline: %s\n", qPrintable(baselineCli));
    const bool peers = m3u_peers::install();
    std::printf("goal against m3u-parser-generator: >= 10x faster, <= 0.25 of its peak\n");

    for (const int entries : {100000, 1000000}) {
        const QString playlist = cache + QStringLiteral("/bench-%1k.m3u").arg(entries / 1000);
        if (!QFileInfo::exists(playlist))
            writePlaylist(playlist, entries);
        // A million entries take the peers seconds a run: one run each there.
        const int runs = entries > 100000 ? 1 : kRuns;
        std::printf("%d entries, %.1f MiB (%s), best of %d:\n", entries, QFileInfo(playlist).size() / 1048576.0,
                    qPrintable(playlist), runs);
        const QStringList args{"m3u", "parse", "--summary", playlist};
        const ProcessFigures ours = best(cli, args, "/dev/null", runs);
        printRow("mirelo-cli m3u parse --summary", ours, "(whole process: start, read, parse, exit)");
        if (!baselineCli.isEmpty())
            printRow("baseline mirelo-cli", best(baselineCli, args, "/dev/null", runs));
        if (entries == 100000) {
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
            std::printf("    of which the parse: %8.0f ms  (in-process, best of %d)\n", bestMs, kRuns);

            QTemporaryDir dir;
            if (!saveCopy(dir.path(), playlist)) {
                std::fprintf(stderr, "cannot save the playlist copy\n");
                return 1;
            }
            const auto [own, copyMs] = ownPath(QCoreApplication::applicationFilePath(), dir.path());
            printRow("program's own path", own,
                     "(whole process: find the store key, open the stores, decrypt and decode the saved copy, "
                     "parse to records)");
            if (own.ok)
                std::printf("    of which copy->records: %5.0f ms  (in-process, the last run: the stores open)\n",
                            copyMs);
            if (!baselineOwnPath.isEmpty()) {
                const auto [before, beforeCopyMs] = ownPath(baselineOwnPath, dir.path());
                printRow("baseline own path", before, QStringLiteral("(copy->records %1 ms)").arg(beforeCopyMs));
            }
        }
        if (!peers)
            continue;
        for (const char *name : m3u_peers::kNames) {
            const ProcessFigures peer =
                best("node", {m3u_peers::folder() + "/parse.mjs", name, playlist}, "/dev/null", runs);
            printRow(name, peer, versus(ours, peer));
        }
    }
    return 0;
}
