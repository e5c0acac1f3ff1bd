/*
 * Keeps the entries oldest first, together with the one being followed. It emits currentChanged
 * when another entry or none is chosen, and currentUpdated when the followed entry only changes a
 * value.
 */
#include "app/media_sessions.h"

#include "app/media_session_entry.h"

MediaSessions &MediaSessions::instance()
{
    static MediaSessions sessions;
    return sessions;
}

MediaSessionEntry *MediaSessions::choose(const QList<MediaSessionEntry *> &entries)
{
    MediaSessionEntry *preview = nullptr;
    // Walking from the newest, the first usable full-window entry wins at once; otherwise the
    // first usable preview seen is kept.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (!(*it)->usable())
            continue;
        if ((*it)->fullWindow())
            return *it;
        if (!preview)
            preview = *it;
    }
    return preview;
}

void MediaSessions::add(MediaSessionEntry *entry)
{
    m_entries.append(entry);
    reselect(false);
}

void MediaSessions::remove(MediaSessionEntry *entry)
{
    m_entries.removeAll(entry);
    reselect(m_current == entry);
}

void MediaSessions::update(MediaSessionEntry *entry, bool becomesNewest)
{
    if (becomesNewest && m_entries.removeAll(entry) > 0)
        m_entries.append(entry);
    const MediaSessionEntry *before = m_current;
    reselect(false);
    // currentUpdated fires only when the entry was followed both before and after; a switch to it
    // emits currentChanged instead.
    if (m_current == entry && before == entry)
        emit currentUpdated();
}

void MediaSessions::reselect(bool currentGone)
{
    MediaSessionEntry *next = choose(m_entries);
    if (next == m_current && !currentGone)
        return;
    m_current = next;
    emit currentChanged();
}
