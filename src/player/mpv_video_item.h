#pragma once

#include "player/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvCore;
class VideoItemRelay;

// Shows the picture of a player, scaled to fit inside the item without cropping, centred on black, with
// its subtitles. Lay the controls over it as siblings. From a new load until its first frame the item is
// black: the previous item's last picture must not stand for the new one.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY frameDrawn)
    Q_PROPERTY(bool blank READ blank NOTIFY blankChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    // How many new video frames were drawn so far.
    int framesDrawn() const { return m_framesDrawn; }
    // Whether the item shows black while the player's new item has drawn no frame yet.
    bool blank() const { return m_blank; }

    // For the renderer, while the GUI thread waits for it.
    std::shared_ptr<MpvCore> core() const { return m_core; }
    std::shared_ptr<VideoItemRelay> relay() const { return m_relay; }

signals:
    void playerChanged();
    void frameDrawn();
    void blankChanged();

private:
    Q_INVOKABLE void noteFrameDrawn();
    void takeCore();
    void setBlank(bool blank);

    QPointer<MpvPlayer> m_player;
    QList<QMetaObject::Connection> m_playerConnections;
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<VideoItemRelay> m_relay;
    int m_framesDrawn = 0;
    bool m_blank = false;
    bool m_newItemLoaded = false;
};
