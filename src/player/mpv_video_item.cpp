/*
 * Ties a video item to a player's libmpv instance and keeps it black from each open() until a
 * frame is drawn after the new item's fileLoaded. The opened and fileLoaded signals set
 * m_newItemLoaded, noteFrameDrawn (posted through the relay) clears the blank, and takeCore hands
 * the current instance to the renderer through update().
 */
#include "player/mpv_video_item.h"

#include "player/mpv_core.h"
#include "player/mpv_video_renderer.h"
#include "player/video_item_relay.h"

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_relay(std::make_shared<VideoItemRelay>(this))
{
}

MpvVideoItem::~MpvVideoItem()
{
    // From here on, posts from the render thread or libmpv's threads are dropped instead of
    // reaching a destroyed item.
    m_relay->detach();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvVideoRenderer;
}

void MpvVideoItem::setPlayer(MpvPlayer *player)
{
    if (player == m_player)
        return;
    // The previous player's signals must not blank this item or change its core.
    for (const QMetaObject::Connection &c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    m_player = player;
    if (m_player) {
        m_playerConnections << connect(m_player, &MpvPlayer::coreChanged, this, &MpvVideoItem::takeCore)
                            << connect(m_player, &QObject::destroyed, this, &MpvVideoItem::takeCore)
                            << connect(m_player, &MpvPlayer::opened, this, [this] {
                                   m_newItemLoaded = false;
                                   setBlank(true);
                               })
                            << connect(m_player, &MpvPlayer::fileLoaded, this, [this] { m_newItemLoaded = true; });
    }
    // Takes the instance at once, as a player already started sends no further coreChanged.
    takeCore();
    emit playerChanged();
}

void MpvVideoItem::takeCore()
{
    // The renderer picks the new instance up at the next synchronisation.
    m_core = m_player ? m_player->core() : nullptr;
    update();
}

void MpvVideoItem::noteFrameDrawn()
{
    ++m_framesDrawn;
    // A frame drawn before the new item loaded may still be the previous item's.
    if (m_newItemLoaded)
        setBlank(false);
    emit frameDrawn();
}

void MpvVideoItem::setBlank(bool blank)
{
    if (blank == m_blank)
        return;
    m_blank = blank;
    update();
    emit blankChanged();
}
