#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class MediaSessionEntry;

// The media session entries of the process, newest last, and the one the desktop follows: the newest
// usable full-window entry, else the newest usable preview. An entry becomes the newest when it is made,
// gets a player, or turns full-window or active.
class MediaSessions : public QObject {
    Q_OBJECT

public:
    static MediaSessions &instance();

    MediaSessionEntry *current() const { return m_current; }
    // The rule on its own, for any list ordered oldest first.
    static MediaSessionEntry *choose(const QList<MediaSessionEntry *> &entries);

    void add(MediaSessionEntry *entry);
    void remove(MediaSessionEntry *entry);
    void update(MediaSessionEntry *entry, bool becomesNewest);

signals:
    // Another entry is followed, or none.
    void currentChanged();
    // The followed entry changed one of its values.
    void currentUpdated();

private:
    void reselect(bool currentGone);

    QList<MediaSessionEntry *> m_entries;
    QPointer<MediaSessionEntry> m_current;
};
