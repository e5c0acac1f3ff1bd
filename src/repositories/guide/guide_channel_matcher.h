#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A playlist channel as the guide import sees it.
struct GuideChannel {
    QString id;              // the playlist's channel id: what the saved guide is keyed by
    QString tvgId;           // the guide's key the playlist names, may be empty
    QString name;            // the playlist's title for the channel
    qint64 shiftSeconds = 0; // tvg-shift and the playlist's shift together
};

// Which playlist channels a guide channel feeds: those whose tvg-id is the guide channel's id, else those
// whose name key (channelNameKey) is one of its display names' keys. A playlist channel fed through its
// tvg-id is not also fed through a name.
class GuideChannelMatcher {
public:
    explicit GuideChannelMatcher(QList<GuideChannel> channels);

    const QList<GuideChannel> &channels() const { return m_channels; }

    // Called for each <channel> of the guide, in file order.
    void addGuideChannel(const QString &guideId, const QStringList &displayNames);
    // The indices (into channels()) of the playlist channels the guide channel `guideId` feeds; a guide
    // channel that was never declared still feeds the channels whose tvg-id it is.
    const QList<int> &targets(const QString &guideId);
    // Whether the programmes of `guideId` would feed no playlist channel, as far as the channels read so far
    // tell; asks without recording anything.
    bool feedsNothing(const QString &guideId) const;
    // Whether `guideId` was declared, or its programmes met, already.
    bool isKnown(const QString &guideId) const { return m_targets.contains(guideId); }
    // How many playlist channels some guide channel feeds.
    int matchedCount() const;
    bool isMatched(int index) const { return m_fedByTvgId.value(index) || m_fedByName.contains(index); }

private:
    QList<GuideChannel> m_channels;
    QHash<QString, QList<int>> m_byTvgId;
    QHash<QString, QList<int>> m_byNameKey;
    QHash<QString, QList<int>> m_targets; // guide channel id -> playlist channel indices
    QHash<int, QString> m_fedByName;      // playlist channel -> the guide channel that feeds it by name
    QList<bool> m_fedByTvgId;
};
