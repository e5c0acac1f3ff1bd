/*
 * Splits each channel's programmes into stretches of kBlockSeconds aligned to the epoch, keyed by
 * channel id and stretch number. Keys are remembered in insertion order, and the oldest is dropped
 * once kMaxBlocks are held. fill() reads the missing channels in one titlesOf query and files each
 * programme under every stretch it overlaps; programmes() fills what is missing, then joins the
 * stretches.
 */
#include "guide_programme_cache.h"

namespace {

// Floor division: stretches before the epoch are numbered below zero.
qint64 blockOf(qint64 instant)
{
    const qint64 index = instant / GuideProgrammeCache::kBlockSeconds;
    // Division truncates toward zero: -1 gives 0, corrected to -1, while -21600 divides exactly
    // and stays -1.
    return instant < 0 && instant % GuideProgrammeCache::kBlockSeconds != 0 ? index - 1 : index;
}

} // namespace

void GuideProgrammeCache::reset(GuideDatabase *database)
{
    m_database = database;
    clear();
}

void GuideProgrammeCache::clear()
{
    m_blocks.clear();
    m_order.clear();
}

bool GuideProgrammeCache::holds(const QString &channelId, qint64 from, qint64 to) const
{
    // The last stretch is that of to - 1, as the range is half-open: [0, 21600) lies in stretch 0
    // only.
    for (qint64 index = blockOf(from), last = blockOf(to - 1); index <= last; ++index) {
        if (!m_blocks.contains(Key{channelId, index}))
            return false;
    }
    return true;
}

void GuideProgrammeCache::insert(const Key &key, QList<GuideProgramme> programmes)
{
    if (m_blocks.contains(key))
        return;
    // Eviction goes by insertion, not by use: reading a stretch does not keep it longer.
    if (int(m_order.size()) >= kMaxBlocks) {
        m_blocks.remove(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(key);
    m_blocks.insert(key, std::move(programmes));
}

void GuideProgrammeCache::fill(const QStringList &channelIds, qint64 from, qint64 to)
{
    if (!m_database || to <= from)
        return;
    const qint64 first = blockOf(from), last = blockOf(to - 1);
    QStringList missing;
    for (const QString &id : channelIds) {
        if (!id.isEmpty() && !holds(id, from, to) && !missing.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return;
    // The query covers whole stretches: 7 to 13 hours after the epoch is stretches 1 and 2, read
    // from hour 6 to hour 18.
    const qint64 start = first * kBlockSeconds, end = (last + 1) * kBlockSeconds;
    const QHash<QString, QList<GuideProgramme>> read = m_database->titlesOf(missing, start, end);
    for (const QString &id : missing) {
        const QList<GuideProgramme> all = read.value(id);
        // A programme across a stretch's end belongs to both stretches.
        for (qint64 index = first; index <= last; ++index) {
            const qint64 blockStart = index * kBlockSeconds, blockEnd = blockStart + kBlockSeconds;
            QList<GuideProgramme> block;
            for (const GuideProgramme &programme : all) {
                if (programme.start < blockEnd && programme.stop > blockStart)
                    block.append(programme);
            }
            // Each stretch is stored even when empty, so a channel with nothing there is not read
            // again.
            insert(Key{id, index}, std::move(block));
        }
    }
}

QList<GuideProgramme> GuideProgrammeCache::programmes(const QString &channelId, qint64 from, qint64 to)
{
    QList<GuideProgramme> out;
    if (!m_database || channelId.isEmpty() || to <= from)
        return out;
    if (!holds(channelId, from, to))
        fill({channelId}, from, to);
    for (qint64 index = blockOf(from), last = blockOf(to - 1); index <= last; ++index) {
        for (const GuideProgramme &programme : m_blocks.value(Key{channelId, index})) {
            // A programme across a stretch's end is in both stretches.
            if (!out.isEmpty() && programme.start <= out.constLast().start)
                continue;
            // Repeats are skipped by comparing with the last kept start, which takes stretches in
            // start order; this test then drops programmes outside [from, to).
            if (programme.start < to && programme.stop > from)
                out.append(programme);
        }
    }
    return out;
}
