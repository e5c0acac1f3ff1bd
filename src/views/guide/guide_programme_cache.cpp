#include "guide_programme_cache.h"

namespace {

// Floor division: stretches before the epoch are numbered below zero.
qint64 blockOf(qint64 instant)
{
    const qint64 index = instant / GuideProgrammeCache::kBlockSeconds;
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

const QList<GuideProgramme> &GuideProgrammeCache::block(const QString &channelId, qint64 index)
{
    const Key key{channelId, index};
    if (const auto found = m_blocks.constFind(key); found != m_blocks.cend())
        return *found;
    if (int(m_order.size()) >= kMaxBlocks) {
        m_blocks.remove(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(key);
    const qint64 from = index * kBlockSeconds;
    return *m_blocks.insert(key, m_database->programmes(channelId, from, from + kBlockSeconds));
}

QList<GuideProgramme> GuideProgrammeCache::programmes(const QString &channelId, qint64 from, qint64 to)
{
    QList<GuideProgramme> out;
    if (!m_database || channelId.isEmpty() || to <= from)
        return out;
    for (qint64 index = blockOf(from), last = blockOf(to - 1); index <= last; ++index) {
        for (const GuideProgramme &programme : block(channelId, index)) {
            // A programme across a stretch's end is in both stretches.
            if (!out.isEmpty() && programme.start <= out.constLast().start)
                continue;
            if (programme.start < to && programme.stop > from)
                out.append(programme);
        }
    }
    return out;
}
