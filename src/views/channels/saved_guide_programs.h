#pragma once

#include "models/channel_model.h"
#include "models/provider_account.h"
#include "repositories/content/content_repository.h"

#include <QString>

// An M3U channel's programmes from its playlist's imported guide, shaped as a provider's own guide answer:
// the week before `now` and the day after, each marked by whether the channel keeps a recording of it.
// No guide file (none imported yet) gives an empty list; nothing is ever asked of a server.
ContentRepository::ProgramGuide savedGuidePrograms(const QString &databasePath,
                                                   const ProviderAccount &account, const ChannelRef &channel,
                                                   qint64 now, double shiftHours);
