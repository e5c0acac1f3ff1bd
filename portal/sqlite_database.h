#pragma once

#include "portal_database.h"

#include <mutex>

struct sqlite3;

// The portal on one SQLite file: the embedded default, needing no server. One connection shared by the
// worker threads.
class SqliteDatabase : public PortalDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens (creating when missing) the database file and upgrades its schema. On failure gives false and
    // sets `error`.
    bool open(const QString &path, QString *error);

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
    // `column` is one of ours, never outside input.
    std::optional<DeviceRecord> findDeviceWhere(const char *column, const QString &value);
    bool exec(const char *sql);
    bool migrate(QString *error);

    sqlite3 *m_db = nullptr;
    std::recursive_mutex m_mutex;
};
