/*
 * Registers each entry with MediaSessions for its whole lifetime and reports every real change of
 * a value, so the registry can choose which entry to follow. Only a new player, or full-window or
 * active turning on, moves the entry to the newest place.
 */
#include "app/media_session_entry.h"

#include "app/media_sessions.h"

MediaSessionEntry::MediaSessionEntry(QObject *parent) : QObject(parent)
{
    MediaSessions::instance().add(this);
}

MediaSessionEntry::~MediaSessionEntry()
{
    MediaSessions::instance().remove(this);
}

template <class T> void MediaSessionEntry::assign(T &member, const T &value, bool becomesNewest)
{
    // Equal values are ignored, so no changed signal and no reselection fire.
    if (member == value)
        return;
    member = value;
    emit changed();
    // becomesNewest moves the entry to the end of the list; only full-window or active turning on
    // passes true.
    MediaSessions::instance().update(this, becomesNewest);
}

void MediaSessionEntry::setPlayer(MpvPlayer *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    // A player destroyed before its entry leaves the entry unusable.
    if (player)
        connect(player, &QObject::destroyed, this, [this] { MediaSessions::instance().update(this, false); });
    emit changed();
    // Clearing the player makes the entry unusable without moving it in the list.
    MediaSessions::instance().update(this, player != nullptr);
}

void MediaSessionEntry::setFullWindow(bool on)
{
    assign(m_fullWindow, on, on);
}
void MediaSessionEntry::setActive(bool on)
{
    assign(m_active, on, on);
}
void MediaSessionEntry::setNoSignal(bool on)
{
    assign(m_noSignal, on, false);
}
void MediaSessionEntry::setTitle(const QString &title)
{
    assign(m_title, title, false);
}
void MediaSessionEntry::setArtUrl(const QString &address)
{
    assign(m_artUrl, address, false);
}
void MediaSessionEntry::setCanGoNext(bool on)
{
    assign(m_canGoNext, on, false);
}
void MediaSessionEntry::setCanGoPrevious(bool on)
{
    assign(m_canGoPrevious, on, false);
}
