#pragma once

#include "player/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvCore;
class VideoItemRelay;

// Shows the picture of a player, scaled to fit inside the item without cropping, centred on black, with
// its subtitles. Lay the controls over it as siblings.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY frameDrawn)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    // How many new video frames were drawn so far.
    int framesDrawn() const { return m_framesDrawn; }

    // For the renderer, while the GUI thread waits for it.
    std::shared_ptr<MpvCore> core() const { return m_core; }
    std::shared_ptr<VideoItemRelay> relay() const { return m_relay; }

signals:
    void playerChanged();
    void frameDrawn();

private:
    Q_INVOKABLE void noteFrameDrawn();
    void takeCore();

    QPointer<MpvPlayer> m_player;
    QMetaObject::Connection m_coreConnection;
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<VideoItemRelay> m_relay;
    int m_framesDrawn = 0;
};
