#pragma once

#include "models/channel_model.h"
#include "models/program_model.h"
#include "models/provider_account.h"
#include "repositories/guide/guide_programme.h"

#include <QString>

#include <optional>

// Whether a channel keeps a recording of a stretch of time, and where to play it: an M3U entry by its
// catch-up attributes, a provider account's channel by its archive days. One rule for the guide grid and
// the catch-up player.
namespace guide_recording {

// The address of the recording of [start, stop) (saved-guide times, shifts included), or nothing when the
// channel keeps none of it. `playlistShift` is the playlist's guide shift in hours. A provider channel's own
// guide, when loaded, decides for the programmes it lists.
std::optional<QString> address(const ProviderAccount &account, const ChannelRef &channel, qint64 start,
                               qint64 stop, qint64 now, double playlistShift = 0);

// The saved guide's programme as the screens' records are: its title as Base64 of the UTF-8 text.
ProgramPtr programOf(const GuideProgramme &programme, bool hasArchive);

} // namespace guide_recording
