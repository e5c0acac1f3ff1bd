#include "portal_database.h"

#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

namespace {

// One prepared statement, finalized when it goes out of scope. Values are always bound, never spliced in.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_ok; }
    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        if (m_ok)
            m_ok = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement &bind(int index, qint64 number)
    {
        if (m_ok)
            m_ok = sqlite3_bind_int64(m_statement, index, number) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_ok ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
    }
    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = false;
};

constexpr const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS devices (
    id INTEGER PRIMARY KEY,
    device_id TEXT NOT NULL UNIQUE,
    mac_address TEXT NOT NULL UNIQUE,
    device_key TEXT NOT NULL,
    parent_pin TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS playlists (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    device INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    url TEXT NOT NULL,
    username TEXT NOT NULL DEFAULT '',
    password TEXT NOT NULL DEFAULT '',
    playlist_type TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS playlists_by_device ON playlists(device);
)";

} // namespace

PortalDatabase::~PortalDatabase()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool PortalDatabase::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PortalDatabase::open(const QString &path, QString *error)
{
    std::lock_guard lock(m_mutex);
    const bool existed = QFile::exists(path);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the database %1: %2")
                     .arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // It holds provider accounts: readable by its owner only.
    if (!existed)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3_busy_timeout(m_db, 5000);
    if (!exec("PRAGMA foreign_keys = ON") || !exec(kSchema)) {
        *error = QStringLiteral("%1 is not a usable portal database: %2")
                     .arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

QString PortalDatabase::newMacAddress()
{
    auto *random = QRandomGenerator::system();
    QByteArray bytes(6, '\0');
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    // Locally administered, unicast.
    bytes[0] = char((quint8(bytes[0]) & 0xfc) | 0x02);
    return QString::fromLatin1(bytes.toHex(':'));
}

QString PortalDatabase::newDeviceKey()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

std::optional<DeviceRecord> PortalDatabase::findDeviceWhere(const char *column, const QString &value)
{
    std::lock_guard lock(m_mutex);
    const QByteArray sql =
        QByteArrayLiteral("SELECT id, device_id, mac_address, device_key, parent_pin FROM devices WHERE ") +
        column + QByteArrayLiteral(" = ?1");
    Statement query(m_db, sql.constData());
    query.bind(1, value);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return DeviceRecord{query.number(0), query.text(1), query.text(2), query.text(3), query.text(4)};
}

std::optional<DeviceRecord> PortalDatabase::findDevice(const QString &deviceId)
{
    return findDeviceWhere("device_id", deviceId);
}

std::optional<DeviceRecord> PortalDatabase::findDeviceByMac(const QString &macAddress)
{
    return findDeviceWhere("mac_address", macAddress.toLower());
}

std::optional<DeviceRecord> PortalDatabase::findDeviceByRow(qint64 rowId)
{
    return findDeviceWhere("id", QString::number(rowId));
}

std::optional<DeviceRecord> PortalDatabase::deviceFor(const QString &deviceId, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (auto known = findDevice(deviceId))
        return known;
    // A drawn MAC address may already belong to another device: draw again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Statement insert(m_db,
                         "INSERT INTO devices (device_id, mac_address, device_key) VALUES (?1, ?2, ?3)");
        insert.bind(1, deviceId).bind(2, newMacAddress()).bind(3, newDeviceKey());
        const int result = insert.step();
        if (result == SQLITE_DONE)
            return findDevice(deviceId);
        if (result != SQLITE_CONSTRAINT) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return std::nullopt;
        }
    }
    *error = QStringLiteral("cannot register the device");
    return std::nullopt;
}

std::optional<QList<PlaylistRecord>> PortalDatabase::playlists(qint64 device)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT id, name, url, username, password, playlist_type FROM playlists "
                          "WHERE device = ?1 ORDER BY id");
    query.bind(1, device);
    QList<PlaylistRecord> records;
    int result;
    while ((result = query.step()) == SQLITE_ROW)
        records.append(
            {query.number(0), query.text(1), query.text(2), query.text(3), query.text(4), query.text(5)});
    if (result != SQLITE_DONE)
        return std::nullopt;
    return records;
}

bool PortalDatabase::addPlaylists(qint64 device, QList<PlaylistRecord> &records)
{
    std::lock_guard lock(m_mutex);
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    for (PlaylistRecord &record : records) {
        Statement insert(m_db, "INSERT INTO playlists (device, name, url, username, password, playlist_type) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, device)
            .bind(2, record.name)
            .bind(3, record.url)
            .bind(4, record.username)
            .bind(5, record.password)
            .bind(6, record.type);
        if (insert.step() != SQLITE_DONE) {
            exec("ROLLBACK");
            return false;
        }
        record.id = sqlite3_last_insert_rowid(m_db);
    }
    if (exec("COMMIT"))
        return true;
    exec("ROLLBACK");
    return false;
}

bool PortalDatabase::removePlaylists(qint64 device, const QList<qint64> &ids)
{
    std::lock_guard lock(m_mutex);
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    for (qint64 id : ids) {
        Statement remove(m_db, "DELETE FROM playlists WHERE id = ?1 AND device = ?2");
        remove.bind(1, id).bind(2, device);
        if (remove.step() != SQLITE_DONE) {
            exec("ROLLBACK");
            return false;
        }
    }
    if (exec("COMMIT"))
        return true;
    exec("ROLLBACK");
    return false;
}

bool PortalDatabase::setParentPin(qint64 device, const QString &pin)
{
    std::lock_guard lock(m_mutex);
    Statement update(m_db, "UPDATE devices SET parent_pin = ?1 WHERE id = ?2");
    update.bind(1, pin).bind(2, device);
    return update.step() == SQLITE_DONE;
}
