#pragma once

#include "models/contents_type.h"

#include <QCoroTask>
#include <QString>

class UtilRepository;
class StorageRepository;

// Play addresses, watch history and resume positions, track choice.
class PlayerRepository {
public:
    PlayerRepository(UtilRepository &util, StorageRepository &storage) : m_util(util), m_storage(storage) {}

    // Puts `id` at the front of the kind's watched list unless it is already listed. False when the kind has
    // no watched list or no playlist store is open.
    QCoro::Task<bool> watched(ContentsType kind, QString id);
    // Adds `id` at the end of the kind's favourites, or removes it when listed.
    QCoro::Task<bool> liked(ContentsType kind, QString id);
    // Stores "<key>-<fraction with two decimals>" first in the kind's continue-watching list, replacing the
    // key's older entry (episodes: "continue-watch-episods", everything else "continue-watch-movies").
    QCoro::Task<bool> saveToContinueWatching(ContentsType kind, QString key, double fraction);

private:
    UtilRepository &m_util;
    StorageRepository &m_storage;
};
