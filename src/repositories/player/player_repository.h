#pragma once

#include "models/contents_type.h"
#include "models/program_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class StorageRepository;

// Play addresses and the catch-up texts they are made of.
class PlayerRepository {
public:
    explicit PlayerRepository(StorageRepository &storage) : m_storage(storage) {}

    // The provider address of a stream: `kind` is "live", "movie" or "series". Live addresses take the
    // configured live container, whatever `extension` says.
    QString getPlayUrl(const QString &kind, const QString &streamId, const QString &extension) const;
    // The provider's recording of `program` on channel `streamId`.
    QString getProgramPlayUrl(const QString &streamId, const ProgramModel &program) const;
    // "ts" or "m3u8": the core key "stream-format" ("1", "2") when set, else the playlist's own format.
    QString liveExtension() const;
    // The recording's start in local time, "yyyy-MM-dd:HH-mm", and its whole minutes.
    static QString catchUpStartText(qint64 startSeconds);
    static qint64 catchUpMinutes(qint64 startSeconds, qint64 stopSeconds);
    // Whether a programme is on air at `now` and began on the same local day (the "Live" badge).
    static bool isLive(qint64 startSeconds, qint64 stopSeconds, const QDateTime &now);

private:
    StorageRepository &m_storage;
};
