#pragma once

#include "blocs/playlist/playlist_event.h"
#include "blocs/playlist/playlist_state.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>

// Holds the device's playlists and which one is selected.
class PlayListBloc : public QObject {
    Q_OBJECT
    // Each playlist as a map with "id", "title", "username" and "playlistType" (never the password or the
    // address, which may carry it); empty until the first update.
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY stateChanged)
    Q_PROPERTY(QString selectedPlaylistId READ selectedPlaylistId NOTIFY stateChanged)
    // "INIT", "UPDATE", "UPDATED" or "SELECTED".
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
public:
    explicit PlayListBloc(QObject *parent = nullptr) : QObject(parent) {}

    const PlayListState &state() const { return m_state; }
    QVariantList playlists() const;
    QString selectedPlaylistId() const { return m_state.selectedPlaylistId.value_or(QString()); }
    QString status() const;

    // Each task ends when the event's last state is published.
    QCoro::Task<> add(UpdatePlayList event);
    QCoro::Task<> add(SelectPlayList event);
    void updatePlayList(const QList<PlayListModel> &playlists);

    static QString statusName(PlayListProcessStatus status);

signals:
    void stateChanged(const PlayListState &state);

private:
    void publish(const PlayListState &state);

    PlayListState m_state;
};
