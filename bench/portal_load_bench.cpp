// The device portal under load: portal processes on one PostgreSQL database (and, beside it, one process
// on SQLite), many devices registering and then a flood of start-up requests with playlist changes among
// them, from a bounded number of concurrent clients spread over many 127.x.y.z addresses (the per-address
// limits stay on). Prints requests per second, median and 99th-percentile latency and errors, then checks
// in the database that every device has exactly one record and every acknowledged playlist change is
// there. A further run kills one of the two processes with SIGKILL half-way; the clients retry against
// the other.
//
// usage: portal_load_bench [--devices N] [--requests N] [--clients N]
#include "portal_process.h"
#include "postgres_server.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Devices per source address: sourceOf divides the device index by this, so devices 0 to 4 share
// one address and devices 5 to 9 the next.
constexpr int kDevicesPerAddress = 5; // well inside the new-device limit of one address

// Defaults, replaced by the --devices, --requests and --clients pairs read in main; devices also
// sets how many playlist changes are sent, one per device.
struct Settings {
    int devices = 10000;
    int requests = 100000;
    int clients = 32;
};

// Callers treat only status 200 as success; body holds only the bytes after the header block.
struct Reply {
    int status = 0; // 0: no answer (refused, reset, timed out)
    QByteArray body;
};

// One request on a connection of its own from `source`, read to its end.
Reply post(quint16 port, quint32 source, const QByteArray &path, const QByteArray &body)
{
    // The reply starts with status 0, so every early return below reports "no answer".
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    // With IP_BIND_ADDRESS_NO_PORT, binding to a source address with port 0 leaves the choice of
    // port to connect, so many source addresses can share the ephemeral port range.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    // Thirty-second send and receive timeouts make a stalled or killed process end in a failed
    // send or recv, not a hang.
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before connecting makes the connection come from `source` and not from the default
    // loopback address.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return reply;
    }
    // Connection: close asks the server to close after its reply, and that close is what ends the
    // read loop below.
    const QByteArray request = "POST " + path +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
                               "application/json\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    qsizetype sent = 0;
    // send may take only part of the request, so the loop continues from where it stopped.
    // MSG_NOSIGNAL makes writing to a closed socket return an error instead of raising SIGPIPE,
    // which would end the benchmark when a portal is killed.
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return reply;
        }
        sent += n;
    }
    QByteArray answer;
    char buffer[65536];
    // Reads until the peer closes (0), an error, or the receive timeout (-1). All three end the
    // loop in the same way, so a cut-off reply is caught only by the checks below.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    ::close(fd);
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    // Without a status line or the blank line that ends the header, the reply counts as no answer.
    if (!answer.startsWith("HTTP/1.1 ") || headerEnd < 0)
        return reply;
    // The whole body, or it counts as no answer.
    const QByteArray head = answer.left(headerEnd).toLower();
    // The header is lower-cased so the field matches in any case. 15 is the length of
    // "content-length:".
    const qsizetype lengthAt = head.indexOf("content-length:");
    reply.body = answer.mid(headerEnd + 4);
    if (lengthAt >= 0) {
        const qsizetype lineEnd = head.indexOf('\r', lengthAt);
        // A header "Content-Length: 42\r" gives " 42", trimmed to 42. When there is no '\r' after
        // the field, the rest of the header is taken.
        const qsizetype length =
            head.mid(lengthAt + 15, lineEnd < 0 ? -1 : lineEnd - lengthAt - 15).trimmed().toLongLong();
        // A short body returns an empty Reply, that is status 0, so drive retries it.
        if (reply.body.size() != length)
            return {};
    }
    // Characters 9 to 11 of "HTTP/1.1 200 OK" are "200".
    reply.status = answer.mid(9, 3).toInt();
    return reply;
}

// The payload is compacted to JSON text, encoded with customEncode and wrapped as {"data": ...}.
// The registration loop in run reads replies back through customDecode of the same field.
QByteArray envelope(const QJsonObject &payload)
{
    const QString data = DataEncodeRepository().customEncode(QString::fromUtf8(json_text::compact(payload)));
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

// Device 1253 gives address 250, so the third octet is 1 and the fourth is 1: 127.10.1.1. The
// fourth octet stays within 1 to 250.
quint32 sourceOf(int device)
{
    const int address = device / kDevicesPerAddress;
    return (127u << 24) | (10u << 16) | (quint32(address / 250) << 8) | quint32(address % 250 + 1);
}

// Zero-padded to six digits, so 42 gives WINDOWS-BENCH-000042. The prefix is what run's count
// query matches with LIKE.
QString deviceId(int device)
{
    return QStringLiteral("WINDOWS-BENCH-%1").arg(device, 6, 10, QLatin1Char('0'));
}

// device indexes both bodies and changes.
struct Task {
    int device = 0;
    bool change = false; // a playlist added rather than a start-up request
};

// One column of the final table, filled partly by run and partly by drive.
struct Figures {
    QString name;
    double registerSeconds = 0;
    double requestsPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    qint64 answered = 0;
    qint64 errors = 0;
    qint64 retries = 0;
    qint64 devicesInDb = 0;
    qint64 distinctDevices = 0;
    qint64 changesAcknowledged = 0;
    // Stays -1 when the playlist query fails, which makes main's check for zero fail.
    qint64 changesMissing = -1;
    bool killed = false;
};

// The portal processes of one run and a way to query their database.
struct Portal {
    std::vector<std::unique_ptr<PortalProcess>> processes;
    // Runs an SQL statement on the run's database and returns its text output, or nothing when the
    // query fails.
    std::function<std::optional<QString>(const QString &)> query;
};

// Runs `tasks` from `settings.clients` threads; request n goes to process n % processes unless that one
// is dead, and a request without an answer is retried against the others.
void drive(Portal &portal, const std::vector<Task> &tasks, const std::vector<QByteArray> &bodies,
           const std::vector<QByteArray> &changes, const Settings &settings, bool killHalfWay,
           Figures &figures, std::vector<QString> &acknowledged)
{
    std::vector<quint16> ports;
    for (const auto &process : portal.processes)
        ports.push_back(quint16(process->port()));
    // One flag per port. They are atomic because any worker may clear one while others read it.
    std::vector<std::atomic<bool>> alive(ports.size());
    for (auto &flag : alive)
        flag = true;
    // next hands out task indexes: each increment gives one task to exactly one thread.
    std::atomic<qint64> next{0}, done{0}, errors{0}, retries{0};
    // Guards latencies and acknowledged. Each worker appends to them once, after its own loop
    // ends.
    std::mutex merge;
    std::vector<double> latencies;
    latencies.reserve(tasks.size());
    std::atomic<bool> killed{false};

    const auto worker = [&] {
        std::vector<double> mine;
        std::vector<QString> acked;
        for (;;) {
            const qint64 n = next++;
            if (n >= qint64(tasks.size()))
                break;
            // The thread that draws the middle task kills the first process. Setting killed also
            // turns on the marking of dead ports below.
            if (killHalfWay && n == qint64(tasks.size()) / 2 && !killed.exchange(true)) {
                // The process dies with its requests in flight.
                ::kill(pid_t(portal.processes.front()->process().processId()), SIGKILL);
            }
            const Task &task = tasks[size_t(n)];
            const QByteArray path = task.change ? "/api/update_playlist" : "/api/playlist_info";
            const QByteArray &body = task.change ? changes[size_t(task.device)] : bodies[size_t(task.device)];
            QElapsedTimer timer;
            timer.start();
            Reply reply;
            bool tried = false;
            // Up to twice as many attempts as ports, rotating from task n's own process and
            // skipping dead ones. With 2 ports and n = 7 the targets are 1, 0, 1, 0.
            for (size_t attempt = 0; attempt < ports.size() * 2 && reply.status != 200; ++attempt) {
                const size_t target = (size_t(n) + attempt) % ports.size();
                if (!alive[target])
                    continue;
                // The first real attempt only sets tried; every later one counts as a retry.
                if (std::exchange(tried, true))
                    ++retries;
                reply = post(ports[target], sourceOf(task.device), path, body);
                // Refused or cut off: a load balancer would stop sending there too.
                if (reply.status == 0 && killed)
                    alive[target] = false;
            }
            // Counted as an error, and no latency is recorded.
            if (reply.status != 200) {
                ++errors;
                continue;
            }
            // The latency covers every attempt, from the first send to the 200.
            mine.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The name matches the playlist_name built for this device in run, so the database
            // check can find it.
            if (task.change)
                acked.push_back(QStringLiteral("bench-change-%1").arg(task.device));
            ++done;
        }
        std::lock_guard lock(merge);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        acknowledged.insert(acknowledged.end(), acked.begin(), acked.end());
    };

    // Wall time runs from spawning the threads to joining them.
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < settings.clients; ++i)
        threads.emplace_back(worker);
    for (auto &thread : threads)
        thread.join();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    // Takes index floor(p × size), capped at the last element. With 1000 latencies, p = 0.99 gives
    // index 990.
    const auto percentile = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    // done counts only requests answered with 200.
    figures.requestsPerSecond = double(done) / seconds;
    figures.medianMs = percentile(0.5);
    figures.p99Ms = percentile(0.99);
    figures.answered = done;
    // Added to, because run has already stored the registration errors here.
    figures.errors += errors;
    figures.retries += retries;
    figures.killed = killed;
}

// The order matters: registration yields the MAC addresses, the playlist changes are built from
// those addresses, and only then does the shuffled load run, followed by the database checks. The
// portal is owned by run and released when it returns.
Figures run(const QString &name, Portal portal, const Settings &settings, bool killHalfWay)
{
    Figures figures;
    figures.name = name;
    std::vector<QByteArray> bodies, changes;
    // One body per device, used both for registration and for the start-up requests.
    for (int device = 0; device < settings.devices; ++device)
        bodies.push_back(
            envelope({{"app_device_id", deviceId(device)}, {"app_type", "windows"}, {"version", "1.0.0"}}));

    // Registration: every device once, spread over the processes; the answers give the MAC addresses.
    std::vector<QString> macs(size_t(settings.devices));
    {
        // Device d goes to process d % count. Unlike drive, there are no retries and no kill here.
        std::atomic<int> next{0};
        std::atomic<qint64> errors{0};
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int i = 0; i < settings.clients; ++i) {
            threads.emplace_back([&] {
                for (int device; (device = next++) < settings.devices;) {
                    const Reply reply =
                        post(quint16(portal.processes[size_t(device) % portal.processes.size()]->port()),
                             sourceOf(device), "/api/playlist_info", bodies[size_t(device)]);
                    // An empty payload means the data field could not be decoded.
                    const auto payload = DataEncodeRepository().customDecode(
                        QJsonDocument::fromJson(reply.body).object().value("data").toString());
                    if (reply.status != 200 || !payload) {
                        ++errors;
                        continue;
                    }
                    // Each slot is written by exactly one thread and read only after the join. A
                    // failed registration leaves its MAC empty.
                    macs[size_t(device)] = payload->toObject().value("mac_address").toString();
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        figures.registerSeconds = double(wall.nsecsElapsed()) / 1e9;
        figures.errors += errors;
    }
    for (int device = 0; device < settings.devices; ++device) {
        const QJsonObject playlist{{"is_created", false},
                                   {"playlist_type", "general"},
                                   {"url", QStringLiteral("http://lists.example/%1.m3u").arg(device)},
                                   {"playlist_name", QStringLiteral("bench-change-%1").arg(device)}};
        changes.push_back(envelope({{"mac_address", macs[size_t(device)]},
                                    {"app_type", "windows"},
                                    {"playlists", QJsonArray{playlist}}}));
    }

    // Start-up requests for random devices, and one playlist added per device among them.
    std::vector<Task> tasks;
    // A fixed seed gives the same task order in each of the three runs.
    std::mt19937 random(7);
    for (int i = 0; i < settings.requests; ++i)
        tasks.push_back({int(random() % quint32(settings.devices)), false});
    for (int device = 0; device < settings.devices; ++device)
        tasks.push_back({device, true});
    // Shuffling spreads the playlist changes among the start-up requests.
    std::shuffle(tasks.begin(), tasks.end(), random);

    std::vector<QString> acknowledged;
    drive(portal, tasks, bodies, changes, settings, killHalfWay, figures, acknowledged);
    figures.changesAcknowledged = qint64(acknowledged.size());

    // Both counts come back as one line, such as "10000 10000". They differ when some device has
    // more than one record.
    const auto counts = portal.query(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT device_id) "
                                                    "FROM devices WHERE device_id LIKE 'WINDOWS-BENCH-%'"));
    if (counts) {
        figures.devicesInDb = counts->section(' ', 0, 0).toLongLong();
        figures.distinctDevices = counts->section(' ', 1, 1).toLongLong();
    }
    // Only acknowledged names are checked. A change that was stored but not acknowledged is not
    // counted either way.
    if (const auto names = portal.query(QStringLiteral("SELECT name FROM playlists"))) {
        const QStringList stored = names->split('\n', Qt::SkipEmptyParts);
        const QSet<QString> present(stored.begin(), stored.end());
        figures.changesMissing = 0;
        for (const QString &name : acknowledged)
            figures.changesMissing += present.contains(name) ? 0 : 1;
    }
    return figures;
}

// A portal that fails to start ends the whole benchmark with status 1.
std::unique_ptr<PortalProcess> startPortal(const QString &db)
{
    auto process = std::make_unique<PortalProcess>();
    if (!process->start(db)) {
        std::fprintf(stderr, "portal_load_bench: the portal did not start on %s\n", qPrintable(db));
        std::exit(1);
    }
    return process;
}

// Both processes use the same database. The query lambda holds the server by reference, so the
// server must outlive the run.
Figures postgresRun(PostgresServer &server, const QString &database, const Settings &settings, bool kill)
{
    if (!server.createDatabase(database)) {
        std::fprintf(stderr, "portal_load_bench: cannot create the database\n");
        std::exit(1);
    }
    Portal portal;
    portal.processes.push_back(startPortal(server.connection(database)));
    portal.processes.push_back(startPortal(server.connection(database)));
    portal.query = [&server, database](const QString &sql) { return server.query(database, sql); };
    return run(kill ? QStringLiteral("PostgreSQL x2, SIGKILL") : QStringLiteral("PostgreSQL x2"),
               std::move(portal), settings, kill);
}

// A single process. Queries go through the sqlite3 command line, wait up to two minutes, and
// return one line per row, which the name check splits on.
Figures sqliteRun(const QString &file, const Settings &settings)
{
    Portal portal;
    portal.processes.push_back(startPortal(file));
    portal.query = [file](const QString &sql) -> std::optional<QString> {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    };
    return run(QStringLiteral("SQLite x1"), std::move(portal), settings, false);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Settings settings;
    const QStringList args = app.arguments().mid(1);
    // Reads flag and value pairs. Unknown flags and a trailing lone argument are ignored, and a
    // value that is not a number becomes 0.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const int value = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--devices"))
            settings.devices = value;
        else if (args.at(i) == QLatin1String("--requests"))
            settings.requests = value;
        else if (args.at(i) == QLatin1String("--clients"))
            settings.clients = value;
    }
    // When the variable is not set, the compiled-in default is used.
    if (!qEnvironmentVariableIsSet("MIRELO_BIN_DIR"))
        qputenv("MIRELO_BIN_DIR", QByteArrayLiteral(MIRELO_BIN_DIR));
    TestFolders folders;

    PostgresServer server;
    server.setDurable(true);
    if (!server.start()) {
        std::fprintf(stderr, "portal_load_bench: PostgreSQL did not start\n");
        return 1;
    }
    std::printf("portal load: %d devices register, then %d start-up requests and %d playlist changes, "
                "%d concurrent clients over %d addresses\n",
                settings.devices, settings.requests, settings.devices, settings.clients,
                (settings.devices + kDevicesPerAddress - 1) / kDevicesPerAddress);
    // Flushed so the heading appears before the long runs start.
    std::fflush(stdout);
    QList<Figures> all;
    // Each PostgreSQL run has its own database, so their device records do not mix.
    all << postgresRun(server, QStringLiteral("bench_plain"), settings, false);
    all << postgresRun(server, QStringLiteral("bench_killed"), settings, true);
    all << sqliteRun(folders.path(QStringLiteral("bench.db")), settings);

    std::printf("\n%-34s", "");
    for (const Figures &figures : all)
        std::printf("%24s", qPrintable(figures.name));
    // Prints a label, then one value per run, each 24 wide, under the heading row above.
    const auto row = [&](const char *label, auto value) {
        std::printf("\n%-34s", label);
        for (const Figures &figures : all)
            std::printf("%24s", qPrintable(value(figures)));
    };
    row("registration of all devices (s)",
        [](const Figures &f) { return QString::number(f.registerSeconds, 'f', 1); });
    row("requests per second", [](const Figures &f) { return QString::number(f.requestsPerSecond, 'f', 0); });
    row("median latency (ms)", [](const Figures &f) { return QString::number(f.medianMs, 'f', 2); });
    row("99th percentile latency (ms)", [](const Figures &f) { return QString::number(f.p99Ms, 'f', 2); });
    row("answered 200", [](const Figures &f) { return QString::number(f.answered); });
    row("errors (no 200 after retries)", [](const Figures &f) { return QString::number(f.errors); });
    row("retries to the other process", [](const Figures &f) { return QString::number(f.retries); });
    row("device records / distinct",
        [](const Figures &f) { return QStringLiteral("%1 / %2").arg(f.devicesInDb).arg(f.distinctDevices); });
    row("playlist changes acknowledged",
        [](const Figures &f) { return QString::number(f.changesAcknowledged); });
    row("acknowledged changes missing", [](const Figures &f) { return QString::number(f.changesMissing); });
    std::printf("\n");
    // Every run must pass, the killed one included: no errors after retries, no missing changes,
    // and exactly one record per device.
    bool sound = true;
    for (const Figures &figures : all)
        sound = sound && figures.errors == 0 && figures.changesMissing == 0 &&
                figures.devicesInDb == settings.devices && figures.distinctDevices == settings.devices;
    std::printf("%s\n", sound ? "every device has one record and every acknowledged change is stored"
                              : "SOMETHING WAS LOST OR FAILED");
    // Exit status 1 when any run lost or failed something.
    return sound ? 0 : 1;
}
