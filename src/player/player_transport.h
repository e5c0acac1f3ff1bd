#pragma once

class MpvPlayer;

// The transport keys' steps on a player.
namespace player_transport {

// Back or ahead 30 seconds, never before the start or past the end.
void seekBack(MpvPlayer &player);
void seekAhead(MpvPlayer &player);
// Volume by 10; the player keeps it within what the engine accepts.
void volumeUp(MpvPlayer &player);
void volumeDown(MpvPlayer &player);

} // namespace player_transport
