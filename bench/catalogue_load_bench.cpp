// Loads a provider account's catalogue (100,000 movies, 20,000 series, 20,000 channels) from its saved
// copies, from LoadContents to LOADED, and compares it with decoding the same JSON bytes alone. Each figure
// comes from a child process of its own so that its peak memory is its own. With MIRELO_BENCH_BASELINE_BUILD
// naming the build folder of an earlier commit, its catalogue_load_bench children load the same saved
// copies in the same run. MIRELO_BENCH_KEEP names a folder to keep the saved copies in (for a profiler:
// catalogue_load_bench --load FOLDER).
#include "bench_process.h"
#include "blocs/content/content_bloc.h"
#include "repositories/content/content_repository.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/word_table.h"
#include "shared/utils/single_heap.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char *const kSavedKeys[] = {
    "saved-movie-categories", "saved-series-categories", "saved-channel-categories", "saved-movies",
    "saved-series",           "saved-channels"};

// Everything one load needs, built by open in dependency order. Members are destroyed in reverse
// declaration order, so the bloc goes before the player and content repositories it was given, and
// those go before the storage and stores under them.
struct Services {
    KeyValueStores stores;
    std::unique_ptr<StorageRepository> storage;
    DataEncodeRepository encode;
    WordTable words;
    std::unique_ptr<ContentRepository> content;
    std::unique_ptr<PlayerRepository> player;
    std::unique_ptr<ContentBloc> bloc;
    // The children load from the saved copies only: their account names no provider.
    ProviderAccount account;

    // Opens the stores in `dir`/data and the storage, with its value protector keyed by `dir`/key.
    // main's first load and both children open the same folder, so the children find the copies
    // that load saved. If either storage init fails it returns false with content, player and bloc
    // still null, so callers must stop there.
    bool open(const QString &dir)
    {
        stores.init(dir + "/data");
        storage = std::make_unique<StorageRepository>(stores, std::make_unique<ValueProtector>(dir + "/key"));
        if (!QCoro::waitFor(storage->initCoreStorage()) || !QCoro::waitFor(storage->initDataStroage("bench")))
            return false;
        content = std::make_unique<ContentRepository>(*storage, words);
        player = std::make_unique<PlayerRepository>(*storage);
        bloc = std::make_unique<ContentBloc>(*content, *player, *storage);
        return true;
    }

    // LoadContents until LOADED; gives the time and the longest stretch the event loop did not turn.
    std::pair<double, double> load()
    {
        // The 2 ms ticker only fires when the event loop turns, and QCoro::waitFor turns it while
        // the load runs. The gap between two ticks is therefore the stretch the loop was blocked.
        // For example, ticks at 4 ms and then 54 ms give a 50 ms stall.
        QElapsedTimer clock;
        double longestGap = 0;
        qint64 lastTick = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, (now - lastTick) / 1e6);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        QCoro::waitFor(bloc->loadContents(account));
        const double ms = clock.nsecsElapsed() / 1e6;
        // Counts the stretch from the last tick to the end, so a block just before LOADED is not
        // missed.
        longestGap = std::max(longestGap, (clock.nsecsElapsed() - lastTick) / 1e6);
        return {ms, longestGap};
    }
};

// Prints "ms gap movies series channels" on one line, which main reads back as fields 0 to 4.
// Returning 1 makes runMeasured report the run as failed.
int childLoad(const QString &dir)
{
    Services s;
    if (!s.open(dir))
        return 1;
    const auto [ms, gap] = s.load();
    const ContentState &st = s.bloc->state();
    std::printf("%.1f %.1f %lld %lld %lld\n", ms, gap, (long long)st.movies.size(),
                (long long)st.series.size(), (long long)st.channels.size());
    return 0;
}

// The storage is opened before the clock starts, so only reading the saved bytes and decoding them
// is timed. Prints "ms elements bytes".
int childParse(const QString &dir)
{
    Services s;
    if (!s.open(dir))
        return 1;
    QElapsedTimer clock;
    clock.start();
    qsizetype elements = 0, bytes = 0;
    // kSavedKeys holds the six saved keys: three category lists and the movies, series and
    // channels. Elements are summed over all six, categories included.
    for (const char *key : kSavedKeys) {
        const QByteArray json = s.storage->getStringBytes(QLatin1String(key));
        bytes += json.size();
        // A value that is not a JSON array decodes to an empty array and adds 0 elements.
        elements += QJsonDocument::fromJson(json).array().size();
    }
    std::printf("%.1f %lld %lld\n", clock.nsecsElapsed() / 1e6, (long long)elements, (long long)bytes);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    useOneMallocArena(); // as the program does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child runs are chosen only by exactly two arguments after the program name.
    if (args.size() == 3 && args[1] == "--load")
        return childLoad(args[2]);
    if (args.size() == 3 && args[1] == "--parse")
        return childParse(args[2]);

    QProcess provider;
    provider.setProgram(QCoreApplication::applicationDirPath() + "/../bin/mirelo-demo-provider");
    provider.setArguments({"serve", "--port", "0", "--parent-watch", "--movies", "100000", "--series",
                           "20000", "--channels", "20000"});
    provider.start();
    if (!provider.waitForStarted() || !provider.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the provider simulator did not start\n");
        return 1;
    }
    // The first line the simulator writes is taken as its base URL.
    const QString base = QString::fromUtf8(provider.readLine()).trimmed();
    ProviderAccount::Fields demo;
    demo.server = base;
    demo.username = demo.password = "demo";
    demo.playerApiUrl = base + "/player_api.php?username=demo&password=demo";

    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("MIRELO_BENCH_KEEP");
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    // The temporary folder is created either way. It is removed when it goes out of scope, while a
    // MIRELO_BENCH_KEEP folder stays.
    const QDir dir(kept.isEmpty() ? temporary.path() : kept);
    {
        // The one load that fetches over loopback and saves. Its stores are closed before the
        // children open the same folder.
        Services s;
        s.account = ProviderAccount(demo);
        if (!s.open(dir.absolutePath()))
            return 1;
        const auto [ms, gap] = s.load();
        std::printf("first load over loopback (fetch and save): %.0f ms, longest event-loop stall %.0f ms\n",
                    ms, gap);
        s.stores.close(StorageRepository::setBoxName("bench"));
        s.stores.close("hive-mirelo-box");
    }
    // Stopped before the children run, so their loads can use the saved copies only.
    provider.kill();
    provider.waitForFinished();

    // Each build's children: decode the JSON alone, then load; the first row is this build's.
    std::vector<QString> builds{QCoreApplication::applicationFilePath()};
    const QString baseline = qEnvironmentVariable("MIRELO_BENCH_BASELINE_BUILD");
    if (!baseline.isEmpty())
        builds.push_back(baseline + "/bench/catalogue_load_bench");
    // Every child writes to this one file, and runMeasured truncates it on open, so readOut right
    // after a run sees only that run's line. If the file cannot be read, split gives a single
    // empty field and the size checks below fail.
    const QString out = dir.filePath("child.txt");
    auto readOut = [&out] {
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(' ');
    };
    for (const QString &program : builds) {
        const ProcessFigures parse = runMeasured(program, {"--parse", dir.absolutePath()}, out);
        const QStringList p = readOut();
        const ProcessFigures load = runMeasured(program, {"--load", dir.absolutePath()}, out);
        const QStringList l = readOut();
        if (program != builds.front())
            std::printf("baseline %s:\n", qPrintable(program));
        // Any failed run ends the whole bench with 1, including after this build's rows were
        // printed.
        if (!parse.ok || !load.ok || p.size() < 3 || l.size() < 5) {
            std::fprintf(stderr, "a measuring run failed\n");
            return 1;
        }
        // 1048576 bytes is 1 MiB. For example, 52,428,800 bytes gives 50.0 MiB, and a 100 MiB load
        // peak against that gives 2.00x.
        const double jsonMiB = p[2].toDouble() / 1048576.0;
        std::printf("saved copies: %s elements, %.1f MiB of JSON\n", qPrintable(p[1]), jsonMiB);
        std::printf("decode the JSON alone:   %7.0f ms   (process peak %.1f MiB)\n", p[0].toDouble(),
                    parse.peakKiB / 1024.0);
        std::printf("LoadContents -> LOADED:  %7.0f ms   (process peak %.1f MiB = %.2fx the JSON size)\n",
                    l[0].toDouble(), load.peakKiB / 1024.0, load.peakKiB / 1024.0 / jsonMiB);
        std::printf("  %s movies, %s series, %s channels; longest event-loop stall %.0f ms\n", qPrintable(l[2]),
                    qPrintable(l[3]), qPrintable(l[4].trimmed()), l[1].toDouble());
        std::printf("ratio load / decode alone: %.2f (goal: <= 1, stall <= 50 ms, peak < 2x the JSON)\n",
                    l[0].toDouble() / p[0].toDouble());
    }
    return 0;
}
