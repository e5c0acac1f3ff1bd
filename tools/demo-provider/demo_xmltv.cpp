/*
 * Builds XMLTV documents from the account's live-stream list or from a fixed list of playlist
 * channels, and registers the HTTP routes that serve them. Both guides are built the same way:
 * each channel element is collected first and all programme elements follow, with every programme
 * made by hourly and every timestamp by xmltvTime. addRoutes connects them to httplib through
 * Hooks, which check credentials, count requests, give the server's clock and give the live-stream
 * list. The generated benchmark guide is sent piece by piece as a chunked response.
 */
#include "demo_xmltv.h"

#include "demo_guide.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <zlib.h>

#include <memory>

namespace {

constexpr int kHours = 72; // yesterday, today and tomorrow, as the short guide

QByteArray escaped(const QString &text)
{
    // Used for display names and titles; channel ids are inserted without escaping.
    return text.toHtmlEscaped().toUtf8();
}

// An instant written on the provider's wall clock with its zone, as guides from a provider in another zone
// are.
QByteArray xmltvTime(qint64 instant, qint64 zone)
{
    // Shifting the instant by the zone and reading it as UTC gives the provider's wall clock, and
    // the suffix gives the zone in hours and minutes: zone -18000 gives 300 minutes and " -0500",
    // zone 19800 gives " +0530".
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(instant + zone, Qt::UTC);
    const qint64 minutes = std::abs(zone) / 60;
    return wall.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (zone < 0 ? " -" : " +") +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
}

QByteArray channel(const QByteArray &id, const QStringList &names)
{
    QByteArray out = "  <channel id=\"" + id + "\">\n";
    for (const QString &name : names)
        out += "    <display-name>" + escaped(name) + "</display-name>\n";
    return out + "  </channel>\n";
}

// The hourly programmes of the short guide for `number`, under the guide id `id`.
QByteArray hourly(const QByteArray &id, qint64 number, const DemoOptions &options, const QDateTime &serverNow)
{
    QByteArray out;
    QDateTime start(serverNow.date().addDays(-1), QTime(0, 0));
    for (int h = 0; h < kHours; ++h, start = start.addSecs(3600)) {
        // xmltvTime adds the offset back, so the written digits are start's epoch seconds read on
        // a UTC clock, followed by the zone.
        const qint64 instant = start.toSecsSinceEpoch() - options.zoneOffset;
        const QString title = options.nameMarkup + QStringLiteral("Programme %1 on channel %2")
                                                       .arg(start.toString(QStringLiteral("HH:mm")))
                                                       .arg(number);
        out += "  <programme start=\"" + xmltvTime(instant, options.zoneOffset) + "\" stop=\"" +
               xmltvTime(instant + 3600, options.zoneOffset) + "\" channel=\"" + id +
               "\">\n    <title lang=\"en\">" + escaped(title) +
               "</title>\n    <desc lang=\"en\">A programme of the demo provider.</desc>\n  </programme>\n";
    }
    return out;
}

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                         "<tv generator-info-name=\"mirelo-demo-provider\">\n";

// One channel of the generated guide: a programme every half hour from yesterday on, with a description.
QByteArray generatedChannel(int index, int days, qint64 firstInstant)
{
    QByteArray out;
    // This reserves about 420 bytes for each of the 48 half-hour programmes in a day, so the
    // buffer need not grow while it is filled.
    out.reserve(days * 48 * 420);
    const QByteArray id = "gen" + QByteArray::number(index) + ".guide";
    // The loop writes days * 48 programmes, or none when days is zero or less. t % 86400 / 1800
    // numbers the half-hour of the UTC day from 0 to 47, so 09:30 gives 19.
    for (qint64 t = firstInstant; t < firstInstant + qint64(days) * 86400; t += 1800) {
        out += "  <programme start=\"" + xmltvTime(t, 0) + "\" stop=\"" + xmltvTime(t + 1800, 0) +
               "\" channel=\"" + id + "\">\n    <title lang=\"en\">Generated programme " +
               QByteArray::number(t % 86400 / 1800) + " of " + id +
               "</title>\n    <desc lang=\"en\">A generated programme for measuring guide imports: it has a "
               "description of a realistic length, with an entity &amp; some punctuation, about two hundred "
               "characters in all.</desc>\n    <category lang=\"en\">Benchmark</category>\n  </programme>\n";
    }
    return out;
}

} // namespace

QByteArray demo_xmltv::accountGuide(const QByteArray &liveStreams, const DemoOptions &options,
                                    const QDateTime &serverNow)
{
    QByteArray channels, programmes;
    // A body that is not a JSON array yields an empty array, which leaves only the head and the
    // closing tag.
    for (const QJsonValue &value : QJsonDocument::fromJson(liveStreams).array()) {
        const QJsonObject stream = value.toObject();
        const QByteArray id = stream.value(QLatin1String("epg_channel_id")).toString().toUtf8();
        if (id.isEmpty())
            continue;
        const QJsonValue number = stream.value(QLatin1String("stream_id"));
        channels += channel(id, {stream.value(QLatin1String("name")).toString()});
        // stream_id may come as a string or as a number; either form gives the number used in the
        // titles.
        programmes +=
            hourly(id, number.isString() ? number.toString().toLongLong() : qint64(number.toDouble()),
                   options, serverNow);
    }
    // Every channel element comes before every programme element, the order the XMLTV DTD
    // requires.
    return kHead + channels + programmes + "</tv>\n";
}

QByteArray demo_xmltv::worldGuide(const DemoOptions &options, const QDateTime &serverNow)
{
    struct World {
        const char *id;
        QStringList names;
    };
    // Delta Live's entry has the tvg-id "Delta.world", which this guide does not use: it matches by name.
    const World world[] = {{"Harbor.world", {QStringLiteral("Harbor News")}},
                           {"Summit.world", {QStringLiteral("Summit TV")}},
                           {"delta-live", {QStringLiteral("Delta Live HD"), QStringLiteral("Delta")}},
                           {"Meadow.world", {QStringLiteral("Meadow Channel")}},
                           {"Guarded.world", {QStringLiteral("Guarded Sport")}},
                           {"Camera.world", {QStringLiteral("Harbour Camera")}},
                           {"Locked.world", {QStringLiteral("Locked Premium")}}};
    QByteArray channels, programmes;
    for (int i = 0; i < int(std::size(world)); ++i) {
        channels += channel(world[i].id, world[i].names);
        // Channel numbers 1 to 7 follow the order of the array.
        programmes += hourly(world[i].id, i + 1, options, serverNow);
    }
    return kHead + channels + programmes + "</tv>\n";
}

QByteArray demo_xmltv::gzip(const QByteArray &plain)
{
    z_stream z{};
    // windowBits 15 + 16 makes zlib write a gzip header and trailer instead of a zlib wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound's worst case plus 64 bytes gives room for a single Z_FINISH call; the buffer is
    // then cut down to total_out.
    QByteArray out(qsizetype(deflateBound(&z, uLong(plain.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void demo_xmltv::addRoutes(httplib::Server &server, const DemoOptions &options, Hooks hooks)
{
    using httplib::Request;
    using httplib::Response;
    server.Get("/xmltv.php", [options, hooks](const Request &req, Response &res) {
        // The request is counted before the credential check, so refused requests are counted too;
        // a refusal gets a bare 401.
        hooks.count(QStringLiteral("xmltv.php"));
        if (!hooks.credentialsOk(req.get_param_value("username"), req.get_param_value("password"))) {
            res.status = 401;
            return;
        }
        const QByteArray xml = accountGuide(hooks.liveStreams(), options, hooks.serverNow());
        res.set_content(xml.constData(), size_t(xml.size()), "application/xml; charset=utf-8");
    });
    server.Get(R"(/epg/world\.xml(\.gz)?)", [options, hooks](const Request &req, Response &res) {
        // matches[1] is the optional (\.gz) group, and it is non-empty only when the packed file
        // was requested.
        const bool packed = req.matches[1].length() > 0;
        hooks.count(packed ? QStringLiteral("epg/world.xml.gz") : QStringLiteral("epg/world.xml"));
        const QByteArray xml = worldGuide(options, hooks.serverNow());
        const QByteArray body = packed ? gzip(xml) : xml;
        res.set_content(body.constData(), size_t(body.size()),
                        packed ? "application/gzip" : "application/xml; charset=utf-8");
    });
    if (options.guideChannels <= 0)
        return;
    server.Get("/epg/generated.xml", [options, hooks](const Request &, Response &res) {
        hooks.count(QStringLiteral("epg/generated.xml"));
        const QDateTime now = hooks.serverNow();
        const qint64 first = QDateTime(now.date().addDays(-1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // -1: the head; then the channel list; then one channel's programmes per call.
        auto next = std::make_shared<int>(-1);
        // next is kept in a shared_ptr so that each call of the provider continues where the last
        // one stopped. With 3 channels the calls write the head and channel list, then channels 0,
        // 1 and 2, then the closing tag.
        res.set_chunked_content_provider(
            "application/xml; charset=utf-8", [options, first, next](size_t, httplib::DataSink &sink) {
                QByteArray piece;
                if (*next == -1) {
                    piece = kHead;
                    for (int c = 0; c < options.guideChannels; ++c)
                        piece += channel("gen" + QByteArray::number(c) + ".guide",
                                         {QStringLiteral("Generated %1").arg(c)});
                } else if (*next < options.guideChannels) {
                    piece = generatedChannel(*next, options.guideDays, first);
                } else {
                    // The final call writes the closing tag and finishes the response without
                    // advancing next.
                    sink.write("</tv>\n", 6);
                    sink.done();
                    return true;
                }
                ++*next;
                // The sink's result is passed back, so a failed write ends the transfer.
                return sink.write(piece.constData(), size_t(piece.size()));
            });
    });
}
