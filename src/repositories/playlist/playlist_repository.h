#pragma once

#include "models/failure.h"
#include "models/playlist_model.h"
#include "repositories/playlist/portal_envelope.h"
#include "shared/config/installation_settings.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

class StorageRepository;
class DataEncodeRepository;

// What the start-up learns of the device: whether a portal answered, and the playlists to offer.
struct DeviceData {
    bool answered = false; // a portal answered (otherwise the stored copy was used, when there was one)
    // The playlists whose address is usable, in the portal's order; or why the start-up stops: the message
    // "Failed to connect server" when no portal answered and nothing is stored, none when the data could not
    // be used (a playlist without an address, languages without English, ...).
    Result<QList<PlayListModel>> playlists;
};

// The device portal client: the start-up request with its offline fallback, and the playlist additions and
// deletions. It keeps what the portal answered in the core store and hands typed results back; it never
// reaches a state holder or a screen.
class PlaylistRepository : public QObject {
    Q_OBJECT
public:
    PlaylistRepository(StorageRepository &storage, DataEncodeRepository &dataEncode,
                       const InstallationSettings &settings);

    // The bases the start-up request tries, in order: first, second, third, then the second again.
    QStringList apiAttempts() const;

    // Asks the portal for the device's data and stores it (device key, MAC address, PIN, languages with the
    // word table, the playlists' offline copy); without an answer, uses the stored copy.
    QCoro::Task<DeviceData> load();
    // Turns a portal answer (or, `isFromLocal`, the stored copy) into word tables and playlists.
    Result<QList<PlayListModel>> loadData(bool isFromLocal, const QJsonObject &data);

    // Adds a playlist to the device's list `held` (each a record's toJson object). `type` is "xc" (provider
    // account) or "general" (a playlist address). The device's whole list as the portal now has it.
    QCoro::Task<Result<QList<PlayListModel>>> addPlaylist(QJsonArray held, QString name, QString username,
                                                          QString password, QString url, QString type);
    // Deletes playlist `id` at the portal and lets go of its store unless it is the one in use. False when
    // the portal did not confirm it.
    QCoro::Task<bool> deletePlaylist(QString id);

    void setPortalTimeouts(PortalTimeouts timeouts) { m_timeouts = timeouts; }

private:
    bool storeAnswer(const QJsonObject &answer);
    Result<QList<PlayListModel>> keepPlaylists(const QJsonValue &urls);

    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    DataEncodeRepository &m_dataEncode;
    InstallationSettings m_settings;
    PortalTimeouts m_timeouts;
};
