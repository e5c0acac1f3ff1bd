/*
 * Builds two lookup tables from the playlist channels, then records for each guide channel which
 * playlist channels it feeds. A tvg-id claim wins over a name: it takes the channel and pulls it
 * out of any earlier guide channel's name match, while a name match only takes channels nobody
 * holds yet, the first guide channel in file order winning. A guide id's list is fixed on first
 * sight, whether through addGuideChannel or targets(); later tvg-id claims can still remove
 * name-matched indices from it.
 */
#include "guide_channel_matcher.h"

#include "channel_name_key.h"

#include <algorithm>

GuideChannelMatcher::GuideChannelMatcher(QList<GuideChannel> channels)
    : m_channels(std::move(channels)), m_fedByTvgId(m_channels.size(), false)
{
    for (int i = 0; i < m_channels.size(); ++i) {
        // Several playlist channels may share a tvg-id or a name key, so each table entry is a
        // list of indices; a channel whose name key is empty can never be matched by name.
        if (!m_channels[i].tvgId.isEmpty())
            m_byTvgId[m_channels[i].tvgId].append(i);
        const QString key = channelNameKey(m_channels[i].name);
        if (!key.isEmpty())
            m_byNameKey[key].append(i);
    }
}

void GuideChannelMatcher::addGuideChannel(const QString &guideId, const QStringList &displayNames)
{
    // A guide id declared twice, or already met through targets(), keeps its first list, and the
    // later declaration's display names are ignored.
    if (m_targets.contains(guideId))
        return;
    QList<int> targets = m_byTvgId.value(guideId);
    for (const int i : targets) {
        m_fedByTvgId[i] = true;
        // A name match made earlier gives way to the channel's own key.
        const auto earlier = m_fedByName.constFind(i);
        if (earlier != m_fedByName.cend()) {
            // The index also leaves the earlier guide channel's cached list, so targets() for that
            // id stops returning it.
            m_targets[*earlier].removeAll(i);
            m_fedByName.erase(earlier);
        }
    }
    for (const QString &name : displayNames) {
        for (const int i : m_byNameKey.value(channelNameKey(name))) {
            // Skipped when a tvg-id already holds the channel, another guide channel took it by
            // name first, or two display names of this guide channel give the same key.
            if (m_fedByTvgId[i] || m_fedByName.contains(i) || targets.contains(i))
                continue;
            m_fedByName.insert(i, guideId);
            targets.append(i);
        }
    }
    m_targets.insert(guideId, targets);
}

const QList<int> &GuideChannelMatcher::targets(const QString &guideId)
{
    auto found = m_targets.find(guideId);
    if (found == m_targets.end()) {
        QList<int> targets = m_byTvgId.value(guideId);
        for (const int i : targets)
            m_fedByTvgId[i] = true;
        // An undeclared id gets only its tvg-id channels, and its entry makes a later
        // addGuideChannel for the same id return at once.
        found = m_targets.insert(guideId, targets);
    }
    return *found;
}

int GuideChannelMatcher::matchedCount() const
{
    return int(std::count(m_fedByTvgId.cbegin(), m_fedByTvgId.cend(), true)) + int(m_fedByName.size());
}

bool GuideChannelMatcher::feedsNothing(const QString &guideId) const
{
    const auto found = m_targets.constFind(guideId);
    // Name matches need a declaration, so an undeclared id could feed something only through a
    // tvg-id.
    return found != m_targets.cend() ? found->isEmpty() : !m_byTvgId.contains(guideId);
}
