#pragma once

#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/episod_model.h"
#include "models/program_model.h"
#include "models/provider_account.h"

#include <QString>

// The address a record plays from, built from the account that loaded it and nothing else. An M3U
// playlist's records carry their own address; a player-API account's are built from server, user name,
// password and the record's id. Pure functions: the same inputs give the same address, byte for byte.
namespace play_address {

// "ts" or "m3u8" for a live channel: the user's choice (the core key "stream-format": "1" is ts, "2" is
// m3u8) when it names one, else the account's own format.
QString liveExtension(const ProviderAccount &account, const QString &formatChoice);

QString live(const ProviderAccount &account, const ChannelRef &channel, const QString &formatChoice);
QString movie(const ProviderAccount &account, const ContentRef &movie);
QString episode(const ProviderAccount &account, const EpisodModel &episode);
// The provider's recording of `program` on `channel`.
QString catchUp(const ProviderAccount &account, const ChannelRef &channel, const ProgramModel &program);

// <server>/<kind>/<user>/<password>/<id>.<extension>, `kind` being "live", "movie" or "series".
QString stream(const ProviderAccount &account, const QString &kind, const QString &streamId,
               const QString &extension);
// <server>/streaming/timeshift.php?… for a recording starting at `startSeconds` (our clock).
QString timeshift(const ProviderAccount &account, const QString &streamId, qint64 startSeconds,
                  qint64 stopSeconds);

// The recording's start in local time, "yyyy-MM-dd:HH-mm", and its whole minutes.
QString catchUpStartText(qint64 startSeconds);
qint64 catchUpMinutes(qint64 startSeconds, qint64 stopSeconds);

} // namespace play_address
