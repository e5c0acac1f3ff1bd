#pragma once

#include "portal_database.h"
#include "postgres_pool.h"

#include <memory>

// What a SQLite portal holds, to be copied into PostgreSQL as it is.
struct PortalSnapshot {
    struct Device {
        DeviceRecord record;
        QString createdAt;
    };
    QList<Device> devices;
    QList<QPair<qint64, PlaylistRecord>> playlists; // owning device's row id, playlist
    qint64 nextPlaylistId = 1;                      // the id the next new playlist gets
};

// The portal on a PostgreSQL database, shared by any number of portal processes. Each process keeps a small
// pool of connections; every statement is prepared once per connection.
class PostgresDatabase : public PortalDatabase {
public:
    // Refuses a connection string that carries a password: libpq takes it from PGPASSFILE or the
    // environment instead, where other users of the machine cannot read it.
    static bool acceptableConnection(const QString &connection, QString *error);

    // Connects, brings the schema up to date and prepares the pool. On failure gives false and sets
    // `error`.
    bool open(const QString &connection, int poolSize, QString *error);

    // Copies `snapshot` in one transaction into a database that holds no device yet.
    bool import(const PortalSnapshot &snapshot, QString *error);

    std::optional<DeviceRecord> deviceFor(const QString &deviceId, QString *error) override;
    std::optional<DeviceRecord> findDevice(const QString &deviceId) override;
    std::optional<DeviceRecord> findDeviceByMac(const QString &macAddress) override;
    std::optional<DeviceRecord> findDeviceByRow(qint64 rowId) override;
    std::optional<QList<PlaylistRecord>> playlists(qint64 device) override;
    bool addPlaylists(qint64 device, QList<PlaylistRecord> &records) override;
    bool removePlaylists(qint64 device, const QList<qint64> &ids) override;
    bool setParentPin(qint64 device, const QString &pin) override;
    bool limitTake(const QString &key, qint64 now, qint64 refill, qint64 window) override;
    void limitSpend(const QString &key, qint64 now, qint64 refill, qint64 cap) override;
    qint64 limitFullAt(const QString &key) override;
    void limitForget(const QString &key) override;
    bool createSession(const QByteArray &tokenHash, const SessionRecord &session) override;
    std::optional<SessionRecord> findSession(const QByteArray &tokenHash, qint64 now) override;
    void removeSession(const QByteArray &tokenHash) override;
    void pruneExpired(qint64 now) override;
    QByteArray sharedSetting(const QString &name, const QByteArray &candidate) override;
    int schemaVersion() override;

private:
    std::optional<DeviceRecord> findDeviceWith(const char *statement, const QByteArray &value);

    std::unique_ptr<PostgresPool> m_pool;
};
