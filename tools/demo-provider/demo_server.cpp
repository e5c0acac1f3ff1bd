/*
 * Runs the provider simulator's HTTP server on httplib: the player API's JSON, an M3U export,
 * plain-playlist channels with catch-up, streamed media, HLS, images, and switches that tests use
 * to bend answers. The constructor sizes the worker pool and registers every route. bind must
 * succeed before run, because only bind creates the catalogue that the API handlers read. Handlers
 * count requests under named keys. m_mutex guards those counts and the caches of answers, clips
 * and media files, which are kept for the server's life. stop sets m_stopping, which endless
 * streams and stalled answers poll to end their loops.
 */
#include "demo_server.h"

#include "demo_vod.h"

#include "demo_guide.h"
#include "demo_live.h"
#include "demo_world.h"
#include "demo_xmltv.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A missing parameter comes back as an empty string, which the later toLongLong and toInt calls
// turn into 0.
QString param(const httplib::Request &req, const char *name)
{
    return QString::fromStdString(req.get_param_value(name));
}

void sendJson(httplib::Response &res, const QByteArray &json)
{
    // With a charset httplib leaves the answer uncompressed: its on-the-fly gzip is far slower than loopback.
    res.set_content(json.constData(), size_t(json.size()), "application/json; charset=utf-8");
}

// Wrong credentials get this JSON body with auth 0 as a normal answer, not an HTTP error status.
const QByteArray kDenied = R"({"user_info":{"auth":0}})";

// `prefix` put before every name, title and plot in a list or details answer. (The guide puts it in its titles
// itself, before their Base64.)
QJsonValue withPrefix(const QJsonValue &value, const QString &prefix)
{
    // Only string values under these keys get the prefix; arrays and objects are walked at any
    // depth, and other values are kept as they are. For example, {"name":"News","id":3} with
    // prefix "<b>" becomes {"name":"<b>News","id":3}.
    static const QStringList keys{QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("title"),
                                  QStringLiteral("plot"), QStringLiteral("description"), QStringLiteral("cast")};
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withPrefix(v, prefix));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it.value().isString() && keys.contains(it.key()))
            it.value() = prefix + it.value().toString();
        else if (it.value().isArray() || it.value().isObject())
            it.value() = withPrefix(it.value(), prefix);
    }
    return out;
}

QByteArray withPrefix(const QByteArray &json, const QString &prefix)
{
    // Empty input comes back unchanged, so a null answer stays null, which is how cachedAnswer
    // marks an unknown action.
    if (prefix.isEmpty() || json.isEmpty())
        return json;
    // Text that does not parse gives a null document. That document is neither array nor object,
    // so its empty object is what gets marked.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue marked = withPrefix(document.isArray() ? QJsonValue(document.array())
                                                            : QJsonValue(document.object()), prefix);
    return (marked.isArray() ? QJsonDocument(marked.toArray()) : QJsonDocument(marked.toObject()))
        .toJson(QJsonDocument::Compact);
}

// Each endless live stream holds a worker for as long as it plays: room for 20 of them besides the API.
constexpr size_t kWorkers = 48;

// Channel n loops clip ((n - 1) mod 50) + 1.
QString liveClipName(qint64 stream)
{
    // For example, stream 51 wraps to ch01 and stream 7 gives live/ch07.ts. Stream 0 gives ch00.
    return QStringLiteral("live/ch%1.ts").arg((stream - 1) % 50 + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DemoServer::baseOf(const httplib::Request &req) const
{
    // Uses the port the request arrived on, so built addresses are right whatever port bind chose.
    return QStringLiteral("http://%1:%2").arg(m_options.host).arg(req.local_port);
}

DemoServer::DemoServer(DemoOptions options)
    : m_options(std::move(options)), m_server(std::make_unique<httplib::Server>())
{
    // httplib builds its task queue through this factory, so this sets the pool to kWorkers
    // threads.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Headers and body leave in separate writes; without this each answer waits out a delayed ACK.
    m_server->set_tcp_nodelay(true);
    // The live HLS window counts its segments from this moment.
    m_clock.start();
    // Routes are registered before bind, but handlers that use m_catalogue rely on bind having
    // created it.
    routes();
}

DemoServer::~DemoServer() = default;

int DemoServer::bind()
{
    const std::string host = m_options.host.toStdString();
    int port = m_options.port;
    // Port 0 lets httplib pick a free port and return it. A fixed port that fails to bind is
    // reported as -1.
    if (port == 0)
        port = m_server->bind_to_any_port(host);
    else if (!m_server->bind_to_port(host, port))
        port = -1;
    // The catalogue is made only after a successful bind, because its addresses carry the real
    // port.
    if (port > 0)
        m_catalogue = std::make_unique<DemoCatalogue>(
            m_options, QStringLiteral("http://%1:%2").arg(m_options.host).arg(port));
    return port;
}

void DemoServer::run()
{
    // Blocks, accepting connections on the socket bind opened, until stop.
    m_server->listen_after_bind();
}

void DemoServer::stop()
{
    // Set before stopping the server, so streaming and stalled content providers, which poll it,
    // leave their loops and free their workers.
    m_stopping = true;
    m_server->stop();
}

bool DemoServer::credentialsOk(const std::string &user, const std::string &password) const
{
    // A plain byte comparison: any difference in case or spacing refuses.
    return user == m_options.user.toStdString() && password == m_options.password.toStdString();
}

void DemoServer::count(const QString &what)
{
    // Each call also raises "total", so a request counted under two keys adds two to it.
    std::lock_guard lock(m_mutex);
    ++m_counts[what];
    ++m_counts[QStringLiteral("total")];
}

QByteArray DemoServer::statsJson(bool reset)
{
    std::lock_guard lock(m_mutex);
    QJsonObject o;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        o.insert(it.key(), it.value());
    // The snapshot is taken before the reset, so this answer still shows the counts up to now.
    if (reset)
        m_counts.clear();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::shared_ptr<const LiveClip> DemoServer::liveClip(const QString &relative)
{
    // Without a media directory no clip exists, and live routes fall back to files or answer 404.
    if (m_options.mediaDir.isEmpty())
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_clips.constFind(relative);
    if (it != m_clips.constEnd())
        return it.value();
    // Loading happens under the lock, so concurrent first requests load a clip once. A failed load
    // is cached as null as well, and the file is not tried again.
    auto clip = LiveClip::load(QDir(m_options.mediaDir).filePath(relative));
    m_clips.insert(relative, clip);
    return clip;
}

QByteArray DemoServer::cachedAnswer(const QString &action)
{
    {
        // The cache is checked under the lock, but the answer is built outside it. Two first
        // requests may both build it, and the later insert wins.
        std::lock_guard lock(m_mutex);
        auto it = m_answers.constFind(action);
        if (it != m_answers.constEnd())
            return it.value();
    }
    // An action not listed here leaves `answer` null. Cached that way, it tells the route to send
    // the login answer instead.
    QByteArray answer;
    if (action == QLatin1String("get_vod_categories"))
        answer = m_catalogue->categories(0);
    else if (action == QLatin1String("get_series_categories"))
        answer = m_catalogue->categories(1);
    else if (action == QLatin1String("get_live_categories"))
        answer = m_catalogue->categories(2);
    else if (action == QLatin1String("get_vod_streams"))
        answer = m_catalogue->movies();
    else if (action == QLatin1String("get_series"))
        answer = m_catalogue->series();
    else if (action == QLatin1String("get_live_streams"))
        answer = m_catalogue->channels();
    // The markup prefix is applied once here, so every cached answer already carries it.
    answer = withPrefix(answer, m_options.nameMarkup);
    std::lock_guard lock(m_mutex);
    m_answers.insert(action, answer);
    return answer;
}

std::shared_ptr<const QByteArray> DemoServer::mediaFile(const QString &relative)
{
    if (m_options.mediaDir.isEmpty())
        return nullptr;
    // Unlike clips, files that fail to open are not cached, so a file added later is found on the
    // next request.
    std::lock_guard lock(m_mutex);
    auto it = m_media.constFind(relative);
    if (it != m_media.constEnd())
        return it.value();
    QFile file(QDir(m_options.mediaDir).filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Held by a shared pointer so that a response can keep the bytes alive while streaming them
    // after the lock is released.
    auto bytes = std::make_shared<const QByteArray>(file.readAll());
    m_media.insert(relative, bytes);
    return bytes;
}

void DemoServer::routes()
{
    using httplib::Request;
    using httplib::Response;
    auto &s = *m_server;
    // The guide routes get credential checking, counting, the provider's wall clock and the
    // channel list through these callbacks.
    demo_xmltv::addRoutes(s, m_options,
                          {[this](const std::string &u, const std::string &p) { return credentialsOk(u, p); },
                           [this](const QString &what) { count(what); },
                           [this] { return QDateTime::currentDateTime().addSecs(m_options.clockOffset + m_options.zoneOffset); },
                           [this] { return m_catalogue->channels(); }});

    s.Get("/player_api.php", [this](const Request &req, Response &res) {
        const QString action = param(req, "action");
        // Counted before the credential check, so refused requests count too: once as player_api
        // and once by action, with no action counted as login.
        count(QStringLiteral("player_api"));
        count(action.isEmpty() ? QStringLiteral("login") : action);
        if (!credentialsOk(req.get_param_value("username"), req.get_param_value("password")))
            return sendJson(res, kDenied);
        // The provider's clock is the real time moved by both offsets. It is used for the login
        // answer and the guides.
        const QDateTime now =
            QDateTime::currentDateTime().addSecs(m_options.clockOffset + m_options.zoneOffset);
        if (action.isEmpty())
            return sendJson(res, m_catalogue->login(now));
        // A stalled action's provider sleeps 50 ms per call and writes nothing. It returns true
        // until stop, so the connection stays open with headers only.
        if (m_options.stallActions.contains(action)) {
            // Headers go out, then nothing: a provider that hangs halfway.
            res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink &) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !m_stopping.load();
            });
            return;
        }
        // An empty info for the id is answered with empty lists, not an error status.
        if (action == QLatin1String("get_vod_info")) {
            const QByteArray info = m_catalogue->vodInfo(param(req, "vod_id").toLongLong());
            return sendJson(res, info.isEmpty() ? QByteArray(R"({"info":[],"movie_data":[]})")
                                                : withPrefix(info, m_options.nameMarkup));
        }
        if (action == QLatin1String("get_series_info")) {
            const QByteArray info = m_catalogue->seriesInfo(param(req, "series_id").toLongLong());
            return sendJson(res, info.isEmpty() ? QByteArray("[]") : withPrefix(info, m_options.nameMarkup));
        }
        // Each channel's guide requests are counted separately, as guide/N, before any delay or
        // failure takes effect.
        if (action == QLatin1String("get_simple_data_table") || action == QLatin1String("get_short_epg")) {
            const qint64 stream = param(req, "stream_id").toLongLong();
            count(QStringLiteral("guide/%1").arg(stream));
            const GuideSwitches::Switch control = m_guideSwitches.of(stream);
            // The delay blocks this worker thread for its whole length.
            if (control.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(control.delayMs));
            if (control.fail) {
                res.status = 500;
                return;
            }
            // A missing limit reaches shortEpg as 0.
            const int limit = param(req, "limit").toInt();
            return sendJson(res, action == QLatin1String("get_short_epg")
                                     ? demo_guide::shortEpg(stream, m_options, now, limit)
                                     : demo_guide::table(stream, m_options, now));
        }
        // Every other action goes through the cache. A null answer means an action cachedAnswer
        // does not list; an empty one means a listed action with nothing in it, sent as [].
        const QByteArray answer = cachedAnswer(action);
        // Real servers answer an action they do not know with the login answer.
        if (answer.isNull())
            return sendJson(res, m_catalogue->login(now));
        sendJson(res, answer.isEmpty() ? QByteArray("[]") : answer);
    });

    s.Get("/get.php", [this](const Request &req, Response &res) {
        count(QStringLiteral("get.php"));
        if (!credentialsOk(req.get_param_value("username"), req.get_param_value("password"))) {
            res.status = 401;
            return;
        }
        const QByteArray text = m_catalogue->m3u(param(req, "output"));
        res.set_content(text.constData(), size_t(text.size()), "audio/x-mpegurl");
    });

    // A plain playlist, no account: see demo_world.h.
    s.Get("/playlists/world.m3u", [this](const Request &req, Response &res) {
        count(QStringLiteral("world.m3u"));
        const QByteArray text = demo_world::playlist(baseOf(req));
        res.set_content(text.constData(), size_t(text.size()), "audio/x-mpegurl");
    });

    // Its channels: endless live clips; a guarded one answers 403 without its entry's request headers.
    const auto worldHeadersOk = [this](const Request &req) {
        // Both headers must match exactly. The expected referrer is built from the base address,
        // so it follows the bound port.
        return req.get_header_value("User-Agent") == demo_world::kGuardedAgent &&
               QString::fromStdString(req.get_header_value("Referer")) == demo_world::guardedReferrer(baseOf(req));
    };
    // A recording of a plain playlist's channel, by the start (seconds since the epoch) its address names:
    // the clip of that hour on the provider's clock. Counted with the start, so that a test sees the address.
    const auto serveWorldRecording = [this](Response &res, qint64 stream, const std::string &start) {
        count(QStringLiteral("world/catchup"));
        count(QStringLiteral("world/catchup/%1/%2").arg(stream).arg(QString::fromStdString(start)));
        // `start` is seconds since the epoch; text that does not parse gives 0, which answers 404
        // below.
        const qint64 utc = QString::fromStdString(start).toLongLong();
        // The hour is read on the provider's wall clock. For example, start 3600 with no offsets
        // is 01:00 UTC, which picks timeshift/h01.ts.
        const int hour = QDateTime::fromSecsSinceEpoch(utc + m_options.clockOffset + m_options.zoneOffset, Qt::UTC)
                             .time()
                             .hour();
        const QString clip = QStringLiteral("timeshift/h%1.ts").arg(hour, 2, 10, QLatin1Char('0'));
        const auto bytes = mediaFile(clip);
        // A missing hour clip falls back to live.ts. The answer is 404 only when neither exists,
        // or when start is not positive.
        const auto fallback = bytes ? bytes : mediaFile(QStringLiteral("live.ts"));
        if (!fallback || utc <= 0) {
            res.status = 404;
            return;
        }
        res.set_content(fallback->constData(), size_t(fallback->size()), "video/mp2t");
    };
    // catchup="default": the entry's own template.
    s.Get(R"(/world/archive/(\d+)\.ts)", [serveWorldRecording](const Request &req, Response &res) {
        serveWorldRecording(res, QString::fromStdString(req.matches[1]).toLongLong(), req.get_param_value("start"));
    });
    // catchup="flussonic": the archive beside the live address.
    s.Get(R"(/world/(\d+)/timeshift_abs-(\d+)\.ts)", [serveWorldRecording](const Request &req, Response &res) {
        serveWorldRecording(res, QString::fromStdString(req.matches[1]).toLongLong(), req.matches[2]);
    });
    const auto serveWorldLive = [this](Response &res, qint64 stream) {
        const auto clip = liveClip(liveClipName(stream));
        if (!clip) {
            res.status = 404;
            return;
        }
        // One provider call runs the whole endless stream, then returns false to end the response.
        // The worker stays busy until the client stops reading or stop is called.
        res.set_chunked_content_provider("video/mp2t", [this, clip](size_t, httplib::DataSink &sink) {
            clip->stream([&sink](const char *data, size_t length) { return sink.write(data, length); },
                         m_stopping);
            return false;
        });
    };
    s.Get(R"(/world/(\d+)/mpegts)", [this, serveWorldLive](const Request &req, Response &res) {
        const qint64 stream = QString::fromStdString(req.matches[1]).toLongLong();
        count(QStringLiteral("world/%1").arg(stream));
        serveWorldLive(res, stream);
    });
    s.Get(R"(/world/(guarded/)?(\d+)\.ts)", [this, worldHeadersOk, serveWorldRecording,
                                                serveWorldLive](const Request &req, Response &res) {
        // matches[1] is the optional "guarded/" part, empty when absent.
        const bool guarded = req.matches[1].length() > 0;
        const qint64 stream = QString::fromStdString(req.matches[2]).toLongLong();
        if (guarded && !worldHeadersOk(req)) {
            count(QStringLiteral("world/denied"));
            res.status = 403;
            return;
        }
        // catchup="shift": the live address with the start.
        if (req.has_param("utc"))
            return serveWorldRecording(res, stream, req.get_param_value("utc"));
        count(QStringLiteral("world/%1").arg(stream));
        // Requests that carry an Origin header are also counted under their own key, besides
        // world/N.
        if (req.has_header("Origin"))
            count(QStringLiteral("world/with-origin"));
        serveWorldLive(res, stream);
    });

    // Files come from mediaFile's cache, so only the first serve of a file reads the disk.
    auto serveFile = [this](Response &res, const QString &relative, const char *type) {
        const auto bytes = mediaFile(relative);
        if (!bytes) {
            res.status = 404;
            return;
        }
        // httplib answers Range requests (206) from a body set in full.
        res.set_content(bytes->constData(), size_t(bytes->size()), type);
    };

    // The groups are kind, user, password, stream id and extension. For example,
    // /movie/demo/demo/7.mp4 is kind movie, stream 7, extension mp4.
    s.Get(R"(/(live|movie|series)/([^/]+)/([^/]+)/(\d+)\.(\w+))", [this, serveFile](const Request &req,
                                                                                    Response &res) {
        const QString kind = QString::fromStdString(req.matches[1]);
        const QString ext = QString::fromStdString(req.matches[5]);
        // Counted by kind before the credential check, so refused requests count too.
        count(kind);
        if (!credentialsOk(req.matches[2], req.matches[3])) {
            res.status = 403;
            return;
        }
        const qint64 stream = QString::fromStdString(req.matches[4]).toLongLong();
        // The fault key is kind/id, for example live/3, the same form as the stream parameter of
        // /demo/stream-fault.
        const DemoFaults::Answer answer{kind + QLatin1Char('/') + QString::number(stream), req.local_port,
                                        req.remote_port, &m_stopping};
        // A not-found fault answers before any media is chosen; every other mode acts while bytes
        // are sent, through m_faults.send.
        if (m_faults.of(answer.stream).mode == DemoFaults::Mode::NotFound) {
            res.status = 404;
            return;
        }
        if (kind == QLatin1String("live") && ext == QLatin1String("m3u8")) {
            if (auto clip = liveClip(liveClipName(stream))) {
                count(QStringLiteral("live/%1").arg(stream));
                // A sliding window of three segments over the endless stream, moving on with the clock.
                const double seconds = clip->segmentSeconds();
                // The window starts at the number of whole segments since the server started. With
                // 2-second segments, 7 seconds in gives first 3, so the playlist lists segments 3,
                // 4 and 5.
                const qint64 first = qint64(double(m_clock.elapsed()) / 1000.0 / seconds);
                QByteArray playlist =
                    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(qCeil(seconds)) +
                    "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
                const QString base =
                    QStringLiteral("http://%1:%2/hls-live/%3/%4/%5/")
                        .arg(m_options.host)
                        .arg(req.local_port)
                        .arg(QString::fromStdString(req.matches[2]), QString::fromStdString(req.matches[3]))
                        .arg(stream);
                for (qint64 seq = first; seq < first + 3; ++seq)
                    playlist += "#EXTINF:" + QByteArray::number(seconds, 'f', 3) + ",\n" +
                                (base + QString::number(seq) + QStringLiteral(".ts")).toUtf8() + '\n';
                res.set_content(playlist.constData(), size_t(playlist.size()),
                                "application/vnd.apple.mpegurl");
                return;
            }
            // Without a live clip, the stored HLS playlist is served instead. Each line that is
            // neither blank nor a tag gets the /hls/ base put in front, so relative segment names
            // become absolute.
            const auto index = mediaFile(QStringLiteral("hls/index.m3u8"));
            if (!index) {
                res.status = 404;
                return;
            }
            QByteArray playlist;
            const QByteArray base =
                QStringLiteral("http://%1:%2/hls/").arg(m_options.host).arg(req.local_port).toUtf8();
            for (const QByteArray &line : index->split('\n')) {
                if (!line.isEmpty() && !line.startsWith('#'))
                    playlist += base;
                playlist += line + '\n';
            }
            res.set_content(playlist.constData(), size_t(playlist.size()), "application/vnd.apple.mpegurl");
            return;
        }
        if (kind == QLatin1String("live")) {
            count(QStringLiteral("live/%1").arg(stream));
            if (auto clip = liveClip(liveClipName(stream))) {
                res.set_chunked_content_provider(
                    "video/mp2t", [this, clip, answer](size_t, httplib::DataSink &sink) {
                        // `sent` counts the bytes handed to the fault layer on this connection, so
                        // after_bytes counts from this connection's first byte.
                        qint64 sent = 0;
                        clip->stream(
                            [&](const char *data, size_t length) {
                                const bool ok = m_faults.send(answer, sent, data, length, sink.write);
                                sent += qint64(length);
                                return ok;
                            },
                            m_stopping);
                        return false;
                    });
                return;
            }
            return serveFile(res, QStringLiteral("live.ts"), "video/mp2t");
        }
        // Movies and episodes go out through the stream switches (httplib still answers Range requests).
        const auto bytes = mediaFile(QStringLiteral("movie.mp4"));
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.set_content_provider(
            size_t(bytes->size()), "video/mp4",
            [this, bytes, answer](size_t offset, size_t length, httplib::DataSink &sink) {
                // Each call sends at most 64 KiB; httplib calls again from the new offset until
                // the requested range is covered.
                constexpr size_t kChunk = 64 * 1024;
                length = std::min(length, kChunk);
                // `offset` is the position in the file, so for a Range request a fault's
                // after_bytes still counts from the file's start.
                return m_faults.send(answer, qint64(offset), bytes->constData() + offset, length, sink.write);
            });
    });

    // The groups are user, password, channel and segment index; the index is a media sequence
    // number from the live playlist.
    s.Get(R"(/hls-live/([^/]+)/([^/]+)/(\d+)/(\d+)\.ts)", [this](const Request &req, Response &res) {
        count(QStringLiteral("hls-live"));
        if (!credentialsOk(req.matches[1], req.matches[2])) {
            res.status = 403;
            return;
        }
        const auto clip = liveClip(liveClipName(QString::fromStdString(req.matches[3]).toLongLong()));
        if (!clip) {
            res.status = 404;
            return;
        }
        // The segment's bytes are built again on each request; nothing is cached.
        const QByteArray bytes = clip->segment(QString::fromStdString(req.matches[4]).toLongLong());
        res.set_content(bytes.constData(), size_t(bytes.size()), "video/mp2t");
    });

    // The pattern admits only names of the form segmentN.ts under hls/.
    s.Get(R"(/hls/(segment\d+\.ts))", [serveFile, this](const Request &req, Response &res) {
        count(QStringLiteral("hls"));
        serveFile(res, QStringLiteral("hls/") + QString::fromStdString(req.matches[1]), "video/mp2t");
    });

    s.Get("/streaming/timeshift.php", [this, serveFile](const Request &req, Response &res) {
        count(QStringLiteral("timeshift"));
        if (!credentialsOk(req.get_param_value("username"), req.get_param_value("password"))) {
            res.status = 403;
            return;
        }
        // The recording of the hour the start names ("yyyy-MM-dd:HH-mm", the provider's wall clock).
        const QString start = param(req, "start");
        count(QStringLiteral("timeshift/") + start);
        // Takes the part after the first colon, such as "14-30" in the "HH-mm" form, then the part
        // before its dash, "14".
        const QString hour = start.section(QLatin1Char(':'), 1).section(QLatin1Char('-'), 0, 0);
        // Only a two-character hour with an existing file picks the hour clip. Anything else gets
        // live.ts, and 404 only if that file is missing too.
        if (hour.size() == 2 && mediaFile(QStringLiteral("timeshift/h%1.ts").arg(hour)))
            return serveFile(res, QStringLiteral("timeshift/h%1.ts").arg(hour), "video/mp2t");
        serveFile(res, QStringLiteral("live.ts"), "video/mp2t");
    });

    // The guarded channel's logo, behind the same headers as its stream.
    s.Get("/world/guarded/logo.png", [this, serveFile, worldHeadersOk](const Request &req, Response &res) {
        if (!worldHeadersOk(req)) {
            count(QStringLiteral("world/logo-denied"));
            res.status = 403;
            return;
        }
        count(QStringLiteral("world/logo"));
        serveFile(res, QStringLiteral("logo.png"), "image/png");
    });

    s.Get(R"(/images/(logo\.png|cover\.jpg))", [serveFile, this](const Request &req, Response &res) {
        count(QStringLiteral("images"));
        // matches[1] can only be logo.png or cover.jpg.
        const bool png = req.matches[1] == "logo.png";
        // With VOD variety on, a cover request that carries an id gets a PNG made for that id
        // instead of the file on disk.
        if (m_options.vodVariety && !png && req.has_param("id")) {
            const QByteArray cover = demo_vod::coverPicture(param(req, "id").toLongLong());
            res.set_content(cover.constData(), size_t(cover.size()), "image/png");
            return;
        }
        serveFile(res, QString::fromStdString(req.matches[1]), png ? "image/png" : "image/jpeg");
    });

    // Test switches: /demo/guide?stream_id=N&delay_ms=M&fail=1 for one channel, ?reset=1 for none.
    s.Get("/demo/guide", [this](const Request &req, Response &res) {
        // Any reset value but "1" sets a switch. Missing parameters give stream 0, no delay and no
        // failure.
        if (req.get_param_value("reset") == "1")
            m_guideSwitches.clear();
        else
            m_guideSwitches.set(param(req, "stream_id").toLongLong(),
                                {param(req, "delay_ms").toInt(), req.get_param_value("fail") == "1"});
        sendJson(res, "{}");
    });

    // Test switches for the media: /demo/stream-fault?stream=live/3&mode=stall&after_bytes=N (see
    // demo_faults.h), ?reset=1 heals every stream.
    s.Get("/demo/stream-fault", [this](const Request &req, Response &res) {
        if (req.get_param_value("reset") == "1") {
            m_faults.clear();
            return sendJson(res, "{}");
        }
        // DemoFaults::parse checks mode and after_bytes; a bad pair or a missing stream answers
        // 400 and changes nothing.
        const std::optional<DemoFaults::Fault> fault =
            DemoFaults::parse(param(req, "mode"), param(req, "after_bytes"));
        if (!fault || !req.has_param("stream")) {
            res.status = 400;
            return;
        }
        m_faults.set(param(req, "stream"), *fault);
        sendJson(res, "{}");
    });

    s.Get("/demo/stats", [this](const Request &req, Response &res) {
        // With reset=1 the counts are cleared after this answer's snapshot is taken.
        sendJson(res, statsJson(req.get_param_value("reset") == "1"));
    });
}
