/*
 * Decides whether a stretch of a channel's time can be played again, and builds the address to
 * play it. Channels whose entry carries catch-up or timeshift attributes go to catchupAddress with
 * their shift summed from the entry and the playlist; any other channel must belong to a provider
 * account with an archive, fall inside its archive window and not be marked unrecorded in the
 * provider's own programme list before play_address::timeshift builds its address. programOf turns
 * a saved-guide programme into the ProgramModel the screens read.
 */
#include "guide_recording.h"

#include "catchup_address.h"
#include "models/play_address.h"

#include <cmath>

namespace guide_recording {

namespace {

constexpr int kProviderDefaultDays = 3;

// Either attribute is enough, and such a channel takes the catch-up route even on a provider
// account, since this is checked before the account kind.
bool hasM3uCatchup(const ChannelRef &channel)
{
    return !channel.catchup().isEmpty() || !channel.timeshift().isEmpty();
}

} // namespace

std::optional<QString> address(const ProviderAccount &account, const ChannelRef &channel, qint64 start,
                               qint64 stop, qint64 now, double playlistShift)
{
    if (hasM3uCatchup(channel)) {
        bool ok = false;
        // An unreadable or non-finite tvg-shift counts as 0, as does a non-finite playlist shift;
        // a tvg-shift of "2" with a playlist shift of 1.5 gives 3.5 hours.
        const double shift = channel.tvgShift().trimmed().toDouble(&ok);
        const CatchupChannel settings{channel.m3uUrl(), channel.catchup(), channel.catchupSource(),
                                      channel.catchupDays().isEmpty() ? channel.timeshift()
                                                                      : channel.catchupDays(),
                                      (ok && std::isfinite(shift) ? shift : 0.0) +
                                          (std::isfinite(playlistShift) ? playlistShift : 0.0)};
        return catchupAddress(settings, CatchupMoment{start, stop, now});
    }
    // No recording for an M3U entry without catch-up attributes, a channel without archive, an
    // empty or reversed span, or a start still in the future.
    if (account.isM3u() || !channel.tvArchive() || stop <= start || start > now)
        return std::nullopt;
    const int days = channel.archiveDays() > 0 ? channel.archiveDays() : kProviderDefaultDays;
    // With 3 days and now = 1,000,000, starts before 1,000,000 − 259,200 = 740,800 are refused.
    if (start < now - qint64(days) * 86400)
        return std::nullopt;
    // The provider's own answer for the channel says which of its programmes it recorded.
    if (channel.programs()) {
        // Only a listed programme starting at the same second and marked without archive refuses;
        // programmes the list lacks stay playable.
        for (const ProgramPtr &program : *channel.programs()) {
            if (program->startTime.toLongLong() == start && !program->hasArchive)
                return std::nullopt;
        }
    }
    return play_address::timeshift(account, channel.id(), start, stop);
}

ProgramPtr programOf(const GuideProgramme &programme, bool hasArchive)
{
    auto program = std::make_shared<ProgramModel>();
    // The id and the start time are both the start second as decimal text.
    program->id = QString::number(programme.start);
    program->title = QString::fromLatin1(programme.title.toUtf8().toBase64());
    program->startTime = QString::number(programme.start);
    program->stopTime = QString::number(programme.stop);
    program->hasArchive = hasArchive;
    return program;
}

} // namespace guide_recording
