#pragma once

#include "models/channel_model.h"
#include "models/program_model.h"

#include <QVariantMap>

// What the live and catch-up players' info panel shows: {title, number, logo, current, following}, each
// programme as {title, startTime, stopTime} or null where the guide does not know it.
namespace channel_info {

// Live: the programme on air at `now` (seconds since the epoch) and the one after it, from the channel's
// loaded guide (else its known current programme alone).
QVariantMap live(const ChannelRef &channel, qint64 now);
// Catch-up: programme `index` of `programs` and the one after it.
QVariantMap recording(const ChannelRef &channel, const QList<ProgramPtr> &programs, int index);

} // namespace channel_info
