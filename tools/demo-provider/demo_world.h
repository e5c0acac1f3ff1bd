#pragma once

#include <QByteArray>
#include <QString>

// A plain M3U file as public playlists write them (no account): a header naming a guide, entries without
// tvg-name, player options on #EXTVLCOPT lines and after a "|" in the address, an address the simulator
// cannot serve, an encrypted channel, and one channel that answers only the request headers its entry names.
// Three channels keep recordings, each in another catch-up shape: an address template (catchup="default"),
// the live address with the start as a query ("shift") and a streaming server's archive ("flussonic").
namespace demo_world {

// The header-guarded channel answers 403 unless both headers are exactly these.
inline constexpr char kGuardedAgent[] = "WorldTV-Player/2.1";
QString guardedReferrer(const QString &base);

// The text of /playlists/world.m3u for a server at `base` ("http://127.0.0.1:port").
QByteArray playlist(const QString &base);

} // namespace demo_world
