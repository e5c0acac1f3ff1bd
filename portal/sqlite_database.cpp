/*
 * Keeps the portal in one SQLite file behind a single connection, and each public method holds
 * m_mutex for its whole run. open creates or opens the file and calls migrate, which applies
 * schema_sqlite::kMigrations up to the last entry in one immediate transaction. The other methods
 * each run one or a few statements through Statement, which prepares, binds and finalizes.
 * Rate-limit buckets, sessions and shared settings sit in tables so that other processes on the
 * same file see them. Writes of several statements run under BEGIN IMMEDIATE and roll back on the
 * first failure.
 */
#include "sqlite_database.h"

#include "schema_sqlite.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

namespace {

// One prepared statement, finalized when it goes out of scope. Values are always bound, never spliced in.
class Statement {
public:
    // m_ok records whether preparing and every bind so far succeeded, so binds can be chained
    // unchecked and step reports the first failure as SQLITE_ERROR.
    Statement(sqlite3 *db, const char *sql)
    {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since `utf8` is destroyed when this
        // returns.
        if (m_ok)
            m_ok = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // Each byte becomes one character and is stored as that character's UTF-8; sharedSetting turns
    // it back with toLatin1.
    Statement &bind(int index, const QByteArray &bytes) { return bind(index, QString::fromLatin1(bytes)); }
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
        // A NULL column gives a null QString.
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
    }
    // A NULL column reads as 0.
    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = false;
};

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool SqliteDatabase::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteDatabase::open(const QString &path, QString *error)
{
    std::lock_guard lock(m_mutex);
    // Checked before opening, because SQLITE_OPEN_CREATE makes the file, and the owner-only
    // permissions below are set only on a file this call created.
    const bool existed = QFile::exists(path);
    // FULLMUTEX makes SQLite itself serialize use of the connection too.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the database %1: %2")
                     .arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
        // sqlite3_open_v2 can leave a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // It holds provider accounts: readable by its owner only.
    if (!existed)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A statement waits up to five seconds for another process's lock before it fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    QString problem;
    // SQLite keeps foreign keys off per connection unless told otherwise; without this the ON
    // DELETE CASCADE clauses would not run.
    if (!exec("PRAGMA foreign_keys = ON") || !migrate(&problem)) {
        // migrate sets `problem` only for a schema that is too new; for any other failure SQLite's
        // own message explains it.
        if (problem.isEmpty())
            problem = QString::fromUtf8(sqlite3_errmsg(m_db));
        *error = QStringLiteral("%1 is not a usable portal database: %2").arg(path, problem);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool SqliteDatabase::migrate(QString *error)
{
    // IMMEDIATE takes the write lock at once, so two processes opening a new file cannot both run
    // the same migration.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    const auto fail = [this] {
        exec("ROLLBACK");
        return false;
    };
    const auto tableExists = [this](const char *name) {
        Statement query(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        query.bind(1, QString::fromLatin1(name));
        return query.step() == SQLITE_ROW;
    };
    // A file from before the migration table holds exactly the first version's tables: it is adopted.
    const bool adopted = !tableExists("schema_migrations") && tableExists("devices");
    if (!exec(schema_sqlite::kMigrationTable))
        return fail();
    if (adopted) {
        Statement adopt(m_db, "INSERT INTO schema_migrations (version) VALUES (1)");
        if (adopt.step() != SQLITE_DONE)
            return fail();
    }
    int version = 0;
    {
        Statement query(m_db, "SELECT coalesce(max(version), 0) FROM schema_migrations");
        if (query.step() != SQLITE_ROW)
            return fail();
        version = int(query.number(0));
    }
    const int known = int(std::size(schema_sqlite::kMigrations));
    if (version > known) {
        *error = QStringLiteral("its schema version %1 is newer than this portal knows (%2)")
                     .arg(version)
                     .arg(known);
        return fail();
    }
    // Each migration runs in the same transaction as the row that records it. Starting from
    // version 1 with two entries, only kMigrations[1] runs and version 2 is recorded; any failure
    // undoes every step of this open.
    for (int next = version + 1; next <= known; ++next) {
        Statement record(m_db, "INSERT INTO schema_migrations (version) VALUES (?1)");
        record.bind(1, qint64(next));
        // sqlite3_exec runs each statement of the migration text in turn.
        if (!exec(schema_sqlite::kMigrations[next - 1]) || record.step() != SQLITE_DONE)
            return fail();
    }
    if (exec("COMMIT"))
        return true;
    return fail();
}

int SqliteDatabase::schemaVersion()
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT coalesce(max(version), 0) FROM schema_migrations");
    // 0 when the table cannot be read.
    return query.step() == SQLITE_ROW ? int(query.number(0)) : 0;
}

std::optional<DeviceRecord> SqliteDatabase::findDeviceWhere(const char *column, const QString &value)
{
    std::lock_guard lock(m_mutex);
    // The column name is spliced into the SQL text; the three callers below each pass a literal,
    // and the value is always bound.
    const QByteArray sql =
        QByteArrayLiteral("SELECT id, device_id, mac_address, device_key, parent_pin FROM devices WHERE ") +
        column + QByteArrayLiteral(" = ?1");
    Statement query(m_db, sql.constData());
    query.bind(1, value);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return DeviceRecord{query.number(0), query.text(1), query.text(2), query.text(3), query.text(4)};
}

std::optional<DeviceRecord> SqliteDatabase::findDevice(const QString &deviceId)
{
    return findDeviceWhere("device_id", deviceId);
}

std::optional<DeviceRecord> SqliteDatabase::findDeviceByMac(const QString &macAddress)
{
    // Looked up in lowercase.
    return findDeviceWhere("mac_address", macAddress.toLower());
}

std::optional<DeviceRecord> SqliteDatabase::findDeviceByRow(qint64 rowId)
{
    // Bound as text; the id column's integer affinity turns it into a number for the comparison.
    return findDeviceWhere("id", QString::number(rowId));
}

std::optional<DeviceRecord> SqliteDatabase::deviceFor(const QString &deviceId, QString *error)
{
    std::lock_guard lock(m_mutex);
    // A drawn MAC address may already belong to another device: draw again. Another process registering
    // the same device first leaves its record, which is then the one given.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (auto known = findDevice(deviceId))
            return known;
        Statement insert(m_db, "INSERT INTO devices (device_id, mac_address, device_key) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT (device_id) DO NOTHING");
        insert.bind(1, deviceId).bind(2, newMacAddress()).bind(3, newDeviceKey());
        const int result = insert.step();
        // DONE covers both a new row and a device_id conflict that inserted nothing; either way
        // the row now exists and is read back.
        if (result == SQLITE_DONE)
            return findDevice(deviceId);
        // Only a constraint failure, such as a drawn MAC address already in use, leads to another
        // draw; any other error ends the loop with SQLite's message.
        if (result != SQLITE_CONSTRAINT) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return std::nullopt;
        }
    }
    *error = QStringLiteral("cannot register the device");
    return std::nullopt;
}

// nullopt means the query failed; a device without playlists gives an empty list.
std::optional<QList<PlaylistRecord>> SqliteDatabase::playlists(qint64 device)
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

bool SqliteDatabase::addPlaylists(qint64 device, QList<PlaylistRecord> &records)
{
    std::lock_guard lock(m_mutex);
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // All the records go in or none do.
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
        // Each record takes the id SQLite gave its row, for the caller to use.
        record.id = sqlite3_last_insert_rowid(m_db);
    }
    if (exec("COMMIT"))
        return true;
    exec("ROLLBACK");
    return false;
}

// An id that belongs to another device, or is not present, deletes nothing and is not an error.
bool SqliteDatabase::removePlaylists(qint64 device, const QList<qint64> &ids)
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

bool SqliteDatabase::setParentPin(qint64 device, const QString &pin)
{
    std::lock_guard lock(m_mutex);
    Statement update(m_db, "UPDATE devices SET parent_pin = ?1 WHERE id = ?2");
    update.bind(1, pin).bind(2, device);
    // Also true when no device has that id.
    return update.step() == SQLITE_DONE;
}

bool SqliteDatabase::limitTake(const QString &key, qint64 now, qint64 refill, qint64 window)
{
    std::lock_guard lock(m_mutex);
    // A new key is inserted with full_at = now + refill. An existing one moves to max(full_at,
    // now) + refill only while max(full_at, now) − now ≤ window; otherwise the update is skipped,
    // RETURNING yields no row and the take is refused. With window 4000 and refill 1000, full_at =
    // now + 3500 passes and becomes now + 4500, and a second take at the same instant (4500 >
    // 4000) fails.
    Statement take(m_db, "INSERT INTO rate_limits (key, full_at) VALUES (?1, ?2 + ?3) "
                         "ON CONFLICT (key) DO UPDATE SET full_at = max(rate_limits.full_at, ?2) + ?3 "
                         "WHERE max(rate_limits.full_at, ?2) - ?2 <= ?4 RETURNING full_at");
    take.bind(1, key).bind(2, now).bind(3, refill).bind(4, window);
    return take.step() == SQLITE_ROW;
}

void SqliteDatabase::limitSpend(const QString &key, qint64 now, qint64 refill, qint64 cap)
{
    std::lock_guard lock(m_mutex);
    // Always writes: max(full_at, now) + refill, clamped to now + cap, and a new key starts at now
    // + min(refill, cap).
    Statement spend(m_db, "INSERT INTO rate_limits (key, full_at) VALUES (?1, ?2 + min(?3, ?4)) "
                          "ON CONFLICT (key) DO UPDATE SET "
                          "full_at = min(max(rate_limits.full_at, ?2) + ?3, ?2 + ?4)");
    spend.bind(1, key).bind(2, now).bind(3, refill).bind(4, cap);
    spend.step();
}

qint64 SqliteDatabase::limitFullAt(const QString &key)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT full_at FROM rate_limits WHERE key = ?1");
    query.bind(1, key);
    // 0 for a key with no row.
    return query.step() == SQLITE_ROW ? query.number(0) : 0;
}

void SqliteDatabase::limitForget(const QString &key)
{
    std::lock_guard lock(m_mutex);
    Statement remove(m_db, "DELETE FROM rate_limits WHERE key = ?1");
    remove.bind(1, key);
    remove.step();
}

bool SqliteDatabase::createSession(const QByteArray &tokenHash, const SessionRecord &session)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT INTO mylist_sessions (token_hash, device, csrf_token, expires_at) "
                           "VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, tokenHash).bind(2, session.device).bind(3, session.csrfToken).bind(4, session.expiresAt);
    // A token hash already present breaks the primary key and gives false.
    return insert.step() == SQLITE_DONE;
}

std::optional<SessionRecord> SqliteDatabase::findSession(const QByteArray &tokenHash, qint64 now)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT device, csrf_token, expires_at FROM mylist_sessions "
                          "WHERE token_hash = ?1 AND expires_at >= ?2");
    query.bind(1, tokenHash).bind(2, now);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return SessionRecord{query.number(0), query.text(1), query.number(2)};
}

void SqliteDatabase::removeSession(const QByteArray &tokenHash)
{
    std::lock_guard lock(m_mutex);
    Statement remove(m_db, "DELETE FROM mylist_sessions WHERE token_hash = ?1");
    remove.bind(1, tokenHash);
    remove.step();
}

void SqliteDatabase::pruneExpired(qint64 now)
{
    std::lock_guard lock(m_mutex);
    // A bucket whose full_at is at or before now is full again, which RateLimiter treats the same
    // as having no row.
    Statement limits(m_db, "DELETE FROM rate_limits WHERE full_at <= ?1");
    limits.bind(1, now);
    limits.step();
    Statement sessions(m_db, "DELETE FROM mylist_sessions WHERE expires_at < ?1");
    sessions.bind(1, now);
    sessions.step();
}

QByteArray SqliteDatabase::sharedSetting(const QString &name, const QByteArray &candidate)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT INTO portal_settings (name, value) VALUES (?1, ?2) "
                           "ON CONFLICT (name) DO NOTHING");
    insert.bind(1, name).bind(2, candidate);
    // Stores `candidate` only when the name has no value yet, so the first caller's value is the
    // one that stays and is read back below.
    insert.step();
    Statement query(m_db, "SELECT value FROM portal_settings WHERE name = ?1");
    query.bind(1, name);
    // If the read fails, the caller's candidate is returned.
    return query.step() == SQLITE_ROW ? query.text(0).toLatin1() : candidate;
}
