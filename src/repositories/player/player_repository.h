#pragma once

#include "models/contents_type.h"
#include "models/program_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class StorageRepository;

// The live container the user chose and the "Live" badge rule.
class PlayerRepository {
public:
    explicit PlayerRepository(StorageRepository &storage) : m_storage(storage) {}

    // The user's live container choice, the core key "stream-format" ("1", "2", or "" when unset); the
    // play-address builder turns it and the account into the extension.
    QString liveFormatChoice() const;
    // Whether a programme is on air at `now` and began on the same local day (the "Live" badge).
    static bool isLive(qint64 startSeconds, qint64 stopSeconds, const QDateTime &now);

private:
    StorageRepository &m_storage;
};
