/*
 * Turns the playlist's channels into the matcher's view, with each channel's shift in whole
 * seconds, and works out how many past days of guide to keep.
 */
#include "guide_channels.h"

#include <cmath>

QList<GuideChannel> guideChannelsOf(const QList<ChannelRef> &channels, double playlistShiftHours)
{
    QList<GuideChannel> out;
    out.reserve(channels.size());
    for (const ChannelRef &channel : channels) {
        bool ok = false;
        const double own = channel->tvgShift().trimmed().toDouble(&ok);
        // A tvg-shift that is empty, not a number or not finite counts as 0; the playlist's shift
        // is added either way. Example: tvg-shift "1.5" with a playlist shift of -1 gives 0.5
        // hours, rounded to 1800 seconds.
        const double hours = (ok && std::isfinite(own) ? own : 0.0) + playlistShiftHours;
        out.append(GuideChannel{channel->id(), channel->tvgId(), channel->title(),
                                qint64(std::llround(hours * 3600))});
    }
    return out;
}

int guidePastDays(const QList<ChannelRef> &channels)
{
    int days = 1;
    for (const ChannelRef &channel : channels) {
        // catchup-days wins over timeshift when both are set; text that is not a number reads as
        // 0, and each value is capped at 30, so the result stays within 1 to 30.
        const QString text = channel->catchupDays().isEmpty() ? channel->timeshift() : channel->catchupDays();
        days = std::max(days, std::min(text.trimmed().toInt(), 30));
        if (channel->tvArchive())
            days = std::max(days, std::min(channel->archiveDays(), 30));
    }
    return days;
}
