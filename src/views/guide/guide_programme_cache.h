#pragma once

#include "repositories/guide/guide_database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>

// The programmes the guide screen has read lately, in fixed stretches of hours per channel: scrolling back
// and forth over the same hours reads the database once. Stretches are read for many channels in one
// query. Holds a bounded number of stretches and forgets the oldest first.
class GuideProgrammeCache {
public:
    static constexpr qint64 kBlockSeconds = 6 * 3600;
    static constexpr int kMaxBlocks = 4096;

    // Forgets everything; `database` (may be null) is read from now on. Not owned.
    void reset(GuideDatabase *database);
    void clear();

    // Whether the stretches over [from, to) of `channelId` are all held.
    bool holds(const QString &channelId, qint64 from, qint64 to) const;
    // Reads the stretches over [from, to) that `channelIds` lack, all in one query.
    void fill(const QStringList &channelIds, qint64 from, qint64 to);
    // The programmes of `channelId` overlapping [from, to), by start; what is not held is read first.
    QList<GuideProgramme> programmes(const QString &channelId, qint64 from, qint64 to);

private:
    using Key = std::pair<QString, qint64>;
    void insert(const Key &key, QList<GuideProgramme> programmes);

    GuideDatabase *m_database = nullptr;
    QHash<Key, QList<GuideProgramme>> m_blocks;
    std::deque<Key> m_order; // oldest first
};
