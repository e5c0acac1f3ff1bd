#pragma once

#include "repositories/playlist/playlist_state_link.h"
#include "repositories/playlist/portal_envelope.h"
#include "shared/config/installation_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

class StorageRepository;
class UtilRepository;
class DataEncodeRepository;

// The device portal client: the start-up request with its offline fallback, the data it hands over, and the
// playlist additions and deletions. The selection of a playlist joins through PlaylistStateLink.
class PlaylistRepository : public QObject {
    Q_OBJECT
public:
    PlaylistRepository(StorageRepository &storage, UtilRepository &util, DataEncodeRepository &dataEncode,
                       const InstallationSettings &settings);

    // The bases the start-up request tries, in order: first, second, third, then the second again.
    QStringList apiAttempts() const;

    // Asks the portal for the device's data and stores it, then starts loadData; without an answer, falls
    // back to loadLocalContents. Gives true when a portal answered.
    QCoro::Task<bool> load();
    // Starts loadData from the stored copy, or asks for the toast "Failed to connect server".
    void loadLocalContents();
    // Turns a portal answer (or, `isFromLocal`, the stored copy) into word tables and playlists.
    // Emits dataLoaded with the outcome.
    QCoro::Task<bool> loadData(bool isFromLocal, QJsonObject data);

    // `type` is "xc" (provider account) or "general" (a playlist address).
    QCoro::Task<bool> addPlaylist(QString name, QString username, QString password, QString url,
                                  QString type);
    QCoro::Task<bool> deletePlaylist(QString id);

    void setStateLink(PlaylistStateLink link) { m_link = std::move(link); }
    void setPortalTimeouts(PortalTimeouts timeouts) { m_timeouts = timeouts; }

signals:
    void toast(const QString &message);
    void dataLoaded(bool ok);

private:
    bool storeAnswer(const QJsonObject &answer);
    QCoro::Task<bool> loadPlaylists(const QJsonValue &urls);

    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    UtilRepository &m_util;
    DataEncodeRepository &m_dataEncode;
    InstallationSettings m_settings;
    PlaylistStateLink m_link;
    PortalTimeouts m_timeouts;
};
