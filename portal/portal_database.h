#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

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

struct SessionRecord {
    qint64 device = 0;
    QString csrfToken;
    qint64 expiresAt = 0; // milliseconds since the epoch
};

// The database cannot be reached just now (a server that went away, a connection pool that stays empty).
// Requests end in 503 and the next one tries again; nothing was half written.
class DatabaseUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The portal's storage: devices and their playlists, and what several portal processes on one database
// share (request limits, signed-in visitors, the form signing secret). Every method is safe to call from
// the server's worker threads; a failure gives nothing or false and leaves the data as it was, and a
// database out of reach throws DatabaseUnavailable. Times are milliseconds since the epoch.
class PortalDatabase {
public:
    virtual ~PortalDatabase() = default;

    // The device, registered with a new MAC address and device key when it is seen for the first time.
    // Two callers asking for the same new device at once, in one process or in two, get the same record.
    virtual std::optional<DeviceRecord> deviceFor(const QString &deviceId, QString *error) = 0;
    virtual std::optional<DeviceRecord> findDevice(const QString &deviceId) = 0;
    virtual std::optional<DeviceRecord> findDeviceByMac(const QString &macAddress) = 0;
    virtual std::optional<DeviceRecord> findDeviceByRow(qint64 rowId) = 0;

    virtual std::optional<QList<PlaylistRecord>> playlists(qint64 device) = 0;
    // Adds all or none; the new records get their ids.
    virtual bool addPlaylists(qint64 device, QList<PlaylistRecord> &records) = 0;
    // Ids that are not the device's are ignored.
    virtual bool removePlaylists(qint64 device, const QList<qint64> &ids) = 0;
    virtual bool setParentPin(qint64 device, const QString &pin) = 0;

    // Token buckets, each kept as the time at which it is full again. `take` moves the time on by
    // `refill` unless that would put it more than `window` ahead of `now` (then it gives false and changes
    // nothing); `spend` moves it on regardless, to at most `cap` ahead of `now`.
    virtual bool limitTake(const QString &key, qint64 now, qint64 refill, qint64 window) = 0;
    virtual void limitSpend(const QString &key, qint64 now, qint64 refill, qint64 cap) = 0;
    virtual qint64 limitFullAt(const QString &key) = 0; // 0 when the key has no row
    virtual void limitForget(const QString &key) = 0;

    // Signed-in visitors of the "mylist" page, found by a hash of their token.
    virtual bool createSession(const QByteArray &tokenHash, const SessionRecord &session) = 0;
    virtual std::optional<SessionRecord> findSession(const QByteArray &tokenHash, qint64 now) = 0;
    virtual void removeSession(const QByteArray &tokenHash) = 0;

    // Drops the limits that are full again and the sessions that ran out, so that nothing outlives its
    // time even when the process that wrote it was killed.
    virtual void pruneExpired(qint64 now) = 0;

    // The named setting; the first caller's `candidate` becomes it when there is none yet.
    virtual QByteArray sharedSetting(const QString &name, const QByteArray &candidate) = 0;

    // The schema version this database is at.
    virtual int schemaVersion() = 0;

    static QString newMacAddress();
    static QString newDeviceKey();
};

// A PostgreSQL connection string ("postgresql://…", "postgres://…") rather than a file name.
bool isPostgresLocation(const QString &location);

// Opens the database at `location` (a SQLite file, created when missing, or a PostgreSQL connection
// string) and brings its schema up to date. On failure gives nothing and sets `error`.
std::unique_ptr<PortalDatabase> openPortalDatabase(const QString &location, int connections, QString *error);
