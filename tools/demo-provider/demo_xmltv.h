#pragma once

#include "demo_options.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <string>

namespace httplib {
class Server;
}

// The simulator's guides as XMLTV files: the same hourly programmes as its short guide, for the account's
// channels (xmltv.php) and for the plain playlist's channels (/epg/world.xml, and gzip at /epg/world.xml.gz);
// and, with --guide-channels, a generated guide of any size for benchmarks (/epg/generated.xml), written
// as it is sent.
namespace demo_xmltv {

// The account's guide: a channel for each live stream of `liveStreams` (the get_live_streams answer) that
// has an epg_channel_id, named as the list names it.
QByteArray accountGuide(const QByteArray &liveStreams, const DemoOptions &options,
                        const QDateTime &serverNow);
// The guide of /playlists/world.m3u's channels; one of them is known to it only by its name.
QByteArray worldGuide(const DemoOptions &options, const QDateTime &serverNow);
QByteArray gzip(const QByteArray &plain);

struct Hooks {
    std::function<bool(const std::string &user, const std::string &password)> credentialsOk;
    std::function<void(const QString &what)> count;
    std::function<QDateTime()> serverNow;
    std::function<QByteArray()> liveStreams;
};
void addRoutes(httplib::Server &server, const DemoOptions &options, Hooks hooks);

} // namespace demo_xmltv
