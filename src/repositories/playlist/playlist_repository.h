#pragma once

#include "repositories/playlist/playlist_state_link.h"
#include "repositories/playlist/portal_envelope.h"
#include "shared/config/installation_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

class StorageRepository;
class DataEncodeRepository;

// The device portal client: the start-up request with its offline fallback, the data it hands over, and the
// playlist additions and deletions. The selection of a playlist joins through PlaylistStateLink.
class PlaylistRepository : public QObject {
    Q_OBJECT
public:
    PlaylistRepository(StorageRepository &storage, DataEncodeRepository &dataEncode,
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

    // The playlist step of the start-up: the usable portal playlist objects become the playlist state's
    // list; 100 ms later, when the list is in the state, the playlist used last is selected. Without any
    // playlist, asks for the home screen with the Playlists section at once.
    QCoro::Task<bool> applyPlaylists(QJsonArray usable);
    // Selects playlist `id` ("" for the one used last, or the first): opens its store, classifies it as a
    // provider account or an M3U address and starts loading its catalogues. `fromSplash`: the state is told
    // of the selection, and 5 seconds after the catalogue load started the home screen is asked for.
    // False when nothing could be selected; the flow stops there.
    QCoro::Task<bool> select(QString id, bool fromSplash);
    // streamFormat from the address's "output=" parameter.
    static void setStreamFormat(const QString &url);
    // Sets the provider values from a playlist address and logs in; true when the playlist is to be used
    // through the player API.
    QCoro::Task<bool> checkIsXtreme(QString url);
    // Logs in at playerApiUrl: sets serverTimeOffset and hands the expiry to the user state. True when the
    // account answered and has not expired; any failure gives false.
    QCoro::Task<bool> login();

    void setStateLink(PlaylistStateLink link) { m_link = std::move(link); }
    void setPortalTimeouts(PortalTimeouts timeouts) { m_timeouts = timeouts; }
    // A provider login fails when no data arrives for this long, or when it has not ended by the deadline
    // (the idle time restarts with every byte).
    void setLoginIdleTimeout(std::chrono::milliseconds timeout) { m_loginIdleTimeout = timeout; }
    void setLoginDeadline(std::chrono::milliseconds deadline) { m_loginDeadline = deadline; }

    // Tells the user once about every store found damaged (and repaired) so far, and from now on about
    // each one as it is opened; and once about the first failed store write of the run, be it before or
    // after: the window calls it once it is shown.
    Q_INVOKABLE void reportRecoveredStores();
    // A catalogue list or playlist file the provider failed to send: the first such message of each
    // selection becomes a toast (a provider that is down fails every list of a load).
    void reportProviderFailure(const QString &message);

signals:
    void toast(const QString &message);
    void dataLoaded(bool ok);
    // Time to replace the splash screen by the home screen. `showPlaylists`: the device has no playlist, so
    // the home screen opens its Playlists section (with only the add tile) instead of live TV.
    void homeScreenRequested(bool showPlaylists);

private:
    bool storeAnswer(const QJsonObject &answer);
    QCoro::Task<bool> loadPlaylists(const QJsonValue &urls);

    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    DataEncodeRepository &m_dataEncode;
    InstallationSettings m_settings;
    PlaylistStateLink m_link;
    PortalTimeouts m_timeouts;
    std::chrono::milliseconds m_loginIdleTimeout{30000};
    std::chrono::milliseconds m_loginDeadline{30000};
    bool m_reportingRecoveries = false;
    quint64 m_selections = 0; // counts select() calls, so that a later selection supersedes an earlier one
    std::optional<quint64> m_providerFailureTold; // the selection whose provider failure was told
};
