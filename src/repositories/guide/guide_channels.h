#pragma once

#include "guide_channel_matcher.h"
#include "models/channel_model.h"

#include <QList>

// The playlist's channels as the guide import matches them: each one's shift is its tvg-shift (hours,
// fractions allowed) plus the playlist's own shift.
QList<GuideChannel> guideChannelsOf(const QList<ChannelRef> &channels, double playlistShiftHours);

// The days of archive the saved guide keeps: the longest catchup-days or provider archive of the channels,
// at least one.
int guidePastDays(const QList<ChannelRef> &channels);
