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
    disconnect(m_coreConnection);
    m_player = player;
    if (m_player) {
        m_coreConnection = connect(m_player, &MpvPlayer::coreChanged, this, &MpvVideoItem::takeCore);
        connect(m_player, &QObject::destroyed, this, &MpvVideoItem::takeCore);
    }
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
    emit frameDrawn();
}
