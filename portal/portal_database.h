#pragma once

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

struct sqlite3;

struct DeviceRecord {
    qint64 rowId = 0;
    QString deviceId;
    QString macAddress; // "xx:xx:xx:xx:xx:xx", lower-case hex
    QString deviceKey;  // six digits
    QString parentPin;  // "" until one is set
};

struct PlaylistRecord {
    qint64 id = 0;
    QString name;
    QString url;
    QString username;
    QString password;
    QString type; // "xc" or "general"
};

// The portal's SQLite database: devices and their playlists. Every method is safe to call from the server's
// worker threads; a failure gives nothing or false and leaves the data as it was.
class PortalDatabase {
public:
    PortalDatabase() = default;
    ~PortalDatabase();
    PortalDatabase(const PortalDatabase &) = delete;
    PortalDatabase &operator=(const PortalDatabase &) = delete;

    // Opens (creating when missing) the database file. On failure gives false and sets `error`.
    bool open(const QString &path, QString *error);

    // The device, registered with a new MAC address and device key when it is seen for the first time.
    std::optional<DeviceRecord> deviceFor(const QString &deviceId, QString *error);
    std::optional<DeviceRecord> findDevice(const QString &deviceId);
    std::optional<DeviceRecord> findDeviceByMac(const QString &macAddress);
    std::optional<DeviceRecord> findDeviceByRow(qint64 rowId);

    std::optional<QList<PlaylistRecord>> playlists(qint64 device);
    // Adds all or none; the new records get their ids.
    bool addPlaylists(qint64 device, QList<PlaylistRecord> &records);
    // Ids that are not the device's are ignored.
    bool removePlaylists(qint64 device, const QList<qint64> &ids);
    bool setParentPin(qint64 device, const QString &pin);

    static QString newMacAddress();
    static QString newDeviceKey();

private:
    // `column` is one of ours, never outside input.
    std::optional<DeviceRecord> findDeviceWhere(const char *column, const QString &value);
    bool exec(const char *sql);

    sqlite3 *m_db = nullptr;
    std::recursive_mutex m_mutex;
};
