#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "player/mpv_player.h"

// What a shown player tells the desktop (media keys, the screensaver). Every screen that shows a player
// declares one beside it; the desktop follows the newest full-window entry, else the newest preview.
class MediaSessionEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer *player READ player WRITE setPlayer NOTIFY changed)
    // The player covers the window (player screen, full view, catch-up view), not a small preview.
    Q_PROPERTY(bool fullWindow READ fullWindow WRITE setFullWindow NOTIFY changed)
    // False while the screen is out of sight (under another page): the entry is then ignored.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    // The no-signal picture is shown instead of the stream: nothing is watched.
    Q_PROPERTY(bool noSignal READ noSignal WRITE setNoSignal NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // The cover's own http address, or empty.
    Q_PROPERTY(QString artUrl READ artUrl WRITE setArtUrl NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext WRITE setCanGoNext NOTIFY changed)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious WRITE setCanGoPrevious NOTIFY changed)

public:
    explicit MediaSessionEntry(QObject *parent = nullptr);
    ~MediaSessionEntry() override;

    MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    bool fullWindow() const { return m_fullWindow; }
    void setFullWindow(bool on);
    bool active() const { return m_active; }
    void setActive(bool on);
    bool noSignal() const { return m_noSignal; }
    void setNoSignal(bool on);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString artUrl() const { return m_artUrl; }
    void setArtUrl(const QString &address);
    bool canGoNext() const { return m_canGoNext; }
    void setCanGoNext(bool on);
    bool canGoPrevious() const { return m_canGoPrevious; }
    void setCanGoPrevious(bool on);

    // Followed when active with a player.
    bool usable() const { return m_active && m_player; }

signals:
    void changed();
    // The desktop asked for the next or previous channel or episode.
    void nextRequested();
    void previousRequested();

private:
    template <class T> void assign(T &member, const T &value, bool becomesNewest);

    QPointer<MpvPlayer> m_player;
    bool m_fullWindow = false;
    bool m_active = true;
    bool m_noSignal = false;
    QString m_title;
    QString m_artUrl;
    bool m_canGoNext = false;
    bool m_canGoPrevious = false;
};
