#include "demo_world.h"

namespace demo_world {

QString guardedReferrer(const QString &base)
{
    return base + QStringLiteral("/world/");
}

QByteArray playlist(const QString &base)
{
    const QString host = base.mid(base.indexOf(QLatin1String("://")) + 3);
    const auto logo = [&base](int id) {
        return QStringLiteral(" tvg-logo=\"") + base + QStringLiteral("/images/logo.png?id=") +
               QString::number(id) + QLatin1Char('"');
    };
    // The guide plain and packed: the same programmes twice, as lists naming a mirror often do.
    const QString guide = base + QStringLiteral("/epg/world.xml");
    QString t = QStringLiteral("#EXTM3U url-tvg=\"") + guide + QStringLiteral("\" x-tvg-url=\"") + guide +
                QStringLiteral(".gz\"\n");
    // Titled only by the name after the comma; the guide key and number are there. Recordings from an
    // address template.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Harbor.world\" tvg-chno=\"1\"") + logo(101) +
         QStringLiteral(" catchup=\"default\" catchup-days=\"3\" catchup-source=\"") + base +
         QStringLiteral("/world/archive/1.ts?start={utc}&duration={duration}\"") +
         QStringLiteral(" group-title=\"World News\",Harbor News\n") + base + QStringLiteral("/world/1.ts\n");
    // Options between the marker and the address, and the group from #EXTGRP. A streaming server's
    // address, whose recordings are found beside it.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Summit.world\" tvg-chno=\"2\"") + logo(102) +
         QStringLiteral(" catchup=\"flussonic\" catchup-days=\"2\"") +
         QStringLiteral(",Summit TV\n#EXTGRP:World Culture\n#EXTVLCOPT:http-user-agent=VLC/3.0.18 LibVLC/3.0.18\n") +
         base + QStringLiteral("/world/2/mpegts\n");
    // A live channel whose address names "vod" before its path (loopback has no such host name, so the
    // name stands as the address's user part): live, not a film.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Delta.world\" tvg-chno=\"3\"") + logo(103) +
         QStringLiteral(" group-title=\"World News\",Delta Live\nhttp://vodgc@") + host +
         QStringLiteral("/world/3.ts\n");
    // Request headers after a bar, cut from the address; white space around it. Recordings by the live
    // address with the start as a query.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Meadow.world\" tvg-chno=\"4\"") + logo(104) +
         QStringLiteral(" catchup=\"shift\" catchup-days=\"2\"") +
         QStringLiteral(" group-title=\"World Culture\",Meadow Channel\n  ") + base +
         QStringLiteral("/world/4.ts|User-Agent=Mozilla%2F5.0%20(X11)&Referer=") + base + QStringLiteral("/  \n");
    // Plays, and shows its logo, only with the user agent and referrer its #EXTVLCOPT lines name.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Guarded.world\" tvg-chno=\"5\" tvg-logo=\"") + base +
         QStringLiteral("/world/guarded/logo.png\"") +
         QStringLiteral(" group-title=\"World Sport\",Guarded Sport\n#EXTVLCOPT:http-user-agent=") +
         QLatin1String(kGuardedAgent) + QStringLiteral("\n#EXTVLCOPT:http-referrer=") + guardedReferrer(base) +
         QStringLiteral("\n") + base + QStringLiteral("/world/guarded/5.ts\n");
    // A camera address the simulator does not serve: listed, and unplayable.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Camera.world\" tvg-chno=\"6\" group-title=\"World Sport\","
                        "Harbour Camera\nrtsp://127.0.0.1:1/camera\n");
    // Encrypted: needs a licence server.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Locked.world\" tvg-chno=\"7\" group-title=\"World Sport\","
                        "Locked Premium\n#KODIPROP:inputstream.adaptive.manifest_type=mpd\n"
                        "#KODIPROP:inputstream.adaptive.license_type=com.widevine.alpha\n"
                        "#KODIPROP:inputstream.adaptive.license_key=") +
         base + QStringLiteral("/world/licence\n") + base + QStringLiteral("/world/locked/manifest.mpd\n");
    // No address at all: left out.
    t += QStringLiteral("#EXTINF:-1 tvg-id=\"Offair.world\" group-title=\"World News\",Off Air\n"
                        "[NO PUBLIC STREAM]\n");
    return t.toUtf8();
}

} // namespace demo_world
