#pragma once

#include "player/mpv_player.h"

#include <QObject>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqml.h>

class PlayerRepository;

// The player service's transport steps, track menus and window helpers, for the player screens.
class PlayerService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static PlayerService *create(QQmlEngine *, QJSEngine *) { return new PlayerService; }

    Q_INVOKABLE void seekForward(MpvPlayer *player);
    Q_INVOKABLE void seekPreview(MpvPlayer *player);
    Q_INVOKABLE void volumUp(MpvPlayer *player);
    Q_INVOKABLE void volumDown(MpvPlayer *player);
    // The saved volume for a new player, and each change of it saved (see PlayerRepository::keepVolume).
    Q_INVOKABLE void keepVolume(MpvPlayer *player);

    // The track dialog of a player: {rows: [{id, label}], selected, height, title}, or {empty: text} when
    // the media has no real track to offer.
    Q_INVOKABLE QVariantMap trackMenu(MpvPlayer *player, bool subtitles) const;

    // Whether a programme from `start` to `stop` (seconds since the epoch) is on air now and began today.
    Q_INVOKABLE bool isLive(qint64 start, qint64 stop) const;

    Q_INVOKABLE void setFullScreen(QWindow *window, bool on);

private:
    explicit PlayerService(QObject *parent = nullptr) : QObject(parent) {}
    static PlayerRepository &repository();
};
