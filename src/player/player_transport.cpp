/*
 * Moves a player by fixed steps: 30 seconds, or 10 volume percent.
 */
#include "player/player_transport.h"

#include "player/mpv_player.h"

namespace {

constexpr double kSeekStep = 30;
constexpr double kVolumeStep = 10;

} // namespace

void player_transport::seekBack(MpvPlayer &player)
{
    const double position = player.position();
    // Position 12 seeks to 0 rather than to -18.
    player.seek(position >= kSeekStep ? position - kSeekStep : 0);
}

void player_transport::seekAhead(MpvPlayer &player)
{
    const double position = player.position();
    const double duration = player.duration();
    // Position 100 of duration 120 is past 90, so it seeks to 120, not 130.
    player.seek(position > duration - kSeekStep ? duration : position + kSeekStep);
}

void player_transport::volumeUp(MpvPlayer &player)
{
    player.setVolume(player.volume() + kVolumeStep);
}

void player_transport::volumeDown(MpvPlayer &player)
{
    player.setVolume(player.volume() - kVolumeStep);
}
