/*
 * Implements the portal storage on PostgreSQL through a connection pool whose connections each
 * have every statement of kStatements prepared by name. open checks the connection string,
 * migrates the schema on one setup connection under a transaction-scoped advisory lock, then
 * builds the pool. Each method leases a connection, runs a prepared statement with text parameters
 * and reads columns back as text. Multi-statement transactions stay on one lease from BEGIN to
 * COMMIT, since a transaction belongs to its connection.
 */
#include "postgres_database.h"

#include "schema_postgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

namespace {

// Every statement the portal runs, prepared on each connection by name.
struct NamedStatement {
    const char *name;
    const char *sql;
};

// Parameters are sent as text, so casts such as $1::bigint give the server their types; each name
// here is the one the methods pass to run.
const NamedStatement kStatements[] = {
    {"device_by_id",
     "SELECT id, device_id, mac_address, device_key, parent_pin FROM devices WHERE device_id = $1"},
    {"device_by_mac",
     "SELECT id, device_id, mac_address, device_key, parent_pin FROM devices WHERE mac_address = $1"},
    {"device_by_row",
     "SELECT id, device_id, mac_address, device_key, parent_pin FROM devices WHERE id = $1::bigint"},
    {"register_device", "INSERT INTO devices (device_id, mac_address, device_key) VALUES ($1, $2, $3) "
                        "ON CONFLICT (device_id) DO NOTHING"},
    {"playlists", "SELECT id, name, url, username, password, playlist_type FROM playlists "
                  "WHERE device = $1::bigint ORDER BY id"},
    {"add_playlist", "INSERT INTO playlists (device, name, url, username, password, playlist_type) "
                     "VALUES ($1::bigint, $2, $3, $4, $5, $6) RETURNING id"},
    {"remove_playlists", "DELETE FROM playlists WHERE device = $1::bigint AND id = ANY($2::bigint[])"},
    {"set_pin", "UPDATE devices SET parent_pin = $1 WHERE id = $2::bigint"},
    {"limit_take", "INSERT INTO rate_limits AS r (key, full_at) VALUES ($1, $2::bigint + $3::bigint) "
                   "ON CONFLICT (key) DO UPDATE SET full_at = GREATEST(r.full_at, $2::bigint) + $3::bigint "
                   "WHERE GREATEST(r.full_at, $2::bigint) - $2::bigint <= $4::bigint RETURNING full_at"},
    {"limit_spend",
     "INSERT INTO rate_limits AS r (key, full_at) VALUES ($1, $2::bigint + LEAST($3::bigint, $4::bigint)) "
     "ON CONFLICT (key) DO UPDATE SET "
     "full_at = LEAST(GREATEST(r.full_at, $2::bigint) + $3::bigint, $2::bigint + $4::bigint)"},
    {"limit_full_at", "SELECT full_at FROM rate_limits WHERE key = $1"},
    {"limit_forget", "DELETE FROM rate_limits WHERE key = $1"},
    {"session_create", "INSERT INTO mylist_sessions (token_hash, device, csrf_token, expires_at) "
                       "VALUES ($1, $2::bigint, $3, $4::bigint)"},
    {"session_find", "SELECT device, csrf_token, expires_at FROM mylist_sessions "
                     "WHERE token_hash = $1 AND expires_at >= $2::bigint"},
    {"session_remove", "DELETE FROM mylist_sessions WHERE token_hash = $1"},
    {"prune_limits", "DELETE FROM rate_limits WHERE full_at <= $1::bigint"},
    {"prune_sessions", "DELETE FROM mylist_sessions WHERE expires_at < $1::bigint"},
    {"setting_offer",
     "INSERT INTO portal_settings (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING"},
    {"setting_get", "SELECT value FROM portal_settings WHERE name = $1"},
    {"schema_version", "SELECT coalesce(max(version), 0) FROM schema_migrations"},
    {"count_devices", "SELECT count(*) FROM devices"},
    {"import_device", "INSERT INTO devices (id, device_id, mac_address, device_key, parent_pin, created_at) "
                      "VALUES ($1::bigint, $2, $3, $4, $5, $6)"},
    {"import_playlist", "INSERT INTO playlists (id, device, name, url, username, password, playlist_type) "
                        "VALUES ($1::bigint, $2::bigint, $3, $4, $5, $6, $7)"},
    // The next value handed out is $2 (is_called false), or $2 + 1 after it (true).
    {"set_sequence", "SELECT setval(pg_get_serial_sequence($1, 'id'), $2::bigint, $3::boolean)"},
};

// Runs on each pooled connection; it gives false at the first statement that does not prepare,
// leaving the rest unprepared.
bool prepareAll(PGconn *connection)
{
    for (const NamedStatement &statement : kStatements) {
        // PgResult pairs the result with PQclear, so it is freed on every return path.
        PgResult result(PQprepare(connection, statement.name, statement.sql, 0, nullptr), PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            return false;
    }
    return true;
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray text(const QString &value)
{
    // Never null: an empty text is '' in SQL.
    QByteArray utf8 = value.toUtf8();
    return utf8.isNull() ? QByteArray("") : utf8;
}

QString column(const PgResult &result, int row, int field)
{
    // The byte length is passed so the value is read by its size, not up to a zero byte.
    return QString::fromUtf8(PQgetvalue(result.get(), row, field), PQgetlength(result.get(), row, field));
}

qint64 numberColumn(const PgResult &result, int row, int field)
{
    // Numbers come back as text, e.g. "42" gives 42; text that is not a number gives 0.
    return QByteArray(PQgetvalue(result.get(), row, field)).toLongLong();
}

bool succeeded(const PgResult &result)
{
    const ExecStatusType status = PQresultStatus(result.get());
    // Commands without rows report COMMAND_OK and queries TUPLES_OK; both count as success.
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

bool hasRow(const PgResult &result)
{
    // A query that ran but matched no row is false, which the lookups and limitTake read as
    // "none".
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) > 0;
}

QString errorText(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Brings the schema up to date on a connection of its own. Processes starting together take turns.
bool migrate(PGconn *connection, QString *error)
{
    const auto exec = [connection](const char *sql) {
        PgResult result(PQexec(connection, sql), PQclear);
        return succeeded(result);
    };
    const auto fail = [&](const QString &message) {
        *error = message.isEmpty() ? errorText(connection) : message;
        exec("ROLLBACK");
        return false;
    };
    // The advisory lock lasts until the transaction ends, so a process starting at the same time
    // waits here and then sees the versions the first one recorded. kMigrationTable runs before
    // the version query that reads schema_migrations.
    if (!exec("BEGIN") || !exec("SELECT pg_advisory_xact_lock(7462521)") ||
        !exec(schema_postgres::kMigrationTable))
        return fail({});
    PgResult versionResult(PQexec(connection, "SELECT coalesce(max(version), 0) FROM schema_migrations"),
                           PQclear);
    if (!hasRow(versionResult))
        return fail({});
    // The highest recorded version, 0 when nothing is recorded.
    const int version = int(numberColumn(versionResult, 0, 0));
    const int known = int(std::size(schema_postgres::kMigrations));
    // A recorded version past the known list means a schema this code does not know; opening fails
    // instead of using it.
    if (version > known)
        return fail(QStringLiteral("its schema version %1 is newer than this portal knows (%2)")
                        .arg(version)
                        .arg(known));
    // Migration n is kMigrations[n - 1]; e.g. at version 2 with 4 known, migrations 3 and 4 run
    // and each is recorded, all in one transaction, so any failure rolls back every one of them.
    for (int next = version + 1; next <= known; ++next) {
        if (!exec(schema_postgres::kMigrations[next - 1]))
            return fail({});
        const QByteArray value = number(next);
        const char *values[] = {value.constData()};
        PgResult record(PQexecParams(connection,
                                     "INSERT INTO schema_migrations (version) VALUES ($1::integer)", 1,
                                     nullptr, values, nullptr, nullptr, 0),
                        PQclear);
        if (!succeeded(record))
            return fail({});
    }
    // A failed COMMIT goes through fail, which sets the error and rolls back.
    return exec("COMMIT") || fail({});
}

} // namespace

bool PostgresDatabase::acceptableConnection(const QString &connection, QString *error)
{
    char *parseError = nullptr;
    // PQconninfoParse splits the string into keyword options without connecting; the loop below
    // only looks for a non-empty password.
    PQconninfoOption *options = PQconninfoParse(connection.toUtf8().constData(), &parseError);
    if (!options) {
        // libpq's message quotes no value of the string.
        *error =
            QStringLiteral("the database connection string cannot be read: %1")
                .arg(parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory"));
        PQfreemem(parseError);
        return false;
    }
    bool hasPassword = false;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val)
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword) {
        *error = QStringLiteral("the database connection string carries a password, which every user of this "
                                "machine could read in the process list; leave it out and put it in the file "
                                "named by PGPASSFILE (~/.pgpass by default) or in PGPASSWORD");
        return false;
    }
    return true;
}

bool PostgresDatabase::open(const QString &connection, int poolSize, QString *error)
{
    if (!acceptableConnection(connection, error))
        return false;
    const std::string text = connection.toStdString();
    try {
        // Migration uses a connection outside the pool, closed right after, so pooled connections
        // prepare their statements against the finished schema.
        PGconn *setup = PostgresPool::connect(text);
        QString problem;
        const bool migrated = migrate(setup, &problem);
        PQfinish(setup);
        if (!migrated) {
            *error = QStringLiteral("the database is not a usable portal database: %1").arg(problem);
            return false;
        }
        // The pool is given prepareAll to run on each connection it opens.
        m_pool = std::make_unique<PostgresPool>(text, poolSize, prepareAll);
        // One connection at once, so that a statement that does not prepare shows now and not later.
        auto lease = m_pool->acquire();
    } catch (const DatabaseUnavailable &unavailable) {
        *error = QString::fromUtf8(unavailable.what()).trimmed();
        return false;
    }
    return true;
}

int PostgresDatabase::schemaVersion()
{
    // 0 when the query gives no row.
    auto lease = m_pool->acquire();
    const PgResult result = lease.run("schema_version", {});
    return hasRow(result) ? int(numberColumn(result, 0, 0)) : 0;
}

std::optional<DeviceRecord> PostgresDatabase::findDeviceWith(const char *statement, const QByteArray &value)
{
    auto lease = m_pool->acquire();
    const PgResult result = lease.run(statement, {value});
    if (!hasRow(result))
        return std::nullopt;
    // Columns follow the SELECT order id, device_id, mac_address, device_key, parent_pin, which is
    // DeviceRecord's field order.
    return DeviceRecord{numberColumn(result, 0, 0), column(result, 0, 1), column(result, 0, 2),
                        column(result, 0, 3), column(result, 0, 4)};
}

std::optional<DeviceRecord> PostgresDatabase::findDevice(const QString &deviceId)
{
    return findDeviceWith("device_by_id", text(deviceId));
}

std::optional<DeviceRecord> PostgresDatabase::findDeviceByMac(const QString &macAddress)
{
    // Stored addresses are lower-case hex, so "0A:1B:..." finds the same device as "0a:1b:...".
    return findDeviceWith("device_by_mac", text(macAddress.toLower()));
}

std::optional<DeviceRecord> PostgresDatabase::findDeviceByRow(qint64 rowId)
{
    return findDeviceWith("device_by_row", number(rowId));
}

std::optional<DeviceRecord> PostgresDatabase::deviceFor(const QString &deviceId, QString *error)
{
    // The unique device id decides between processes registering the same device at once: the second
    // insert waits for the first and then does nothing, and both read the one record. A drawn MAC address
    // that is taken already fails the insert: draw again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (auto known = findDevice(deviceId))
            return known;
        // The result is declared outside the block so the lease goes back to the pool before
        // findDevice below acquires one; this call never holds two connections at once.
        PgResult result(nullptr, PQclear);
        {
            auto lease = m_pool->acquire();
            result =
                lease.run("register_device", {text(deviceId), text(newMacAddress()), text(newDeviceKey())});
        }
        if (succeeded(result)) {
            if (auto registered = findDevice(deviceId))
                return registered;
            // The insert ran but the row is not found: start again with the lookup.
            continue;
        }
        // 23505 is PostgreSQL's unique_violation, which ON CONFLICT (device_id) leaves only for
        // the other drawn values; any other error ends with the server's message. After 8 attempts
        // that all collide, the call gives up.
        if (!hasSqlState(result, "23505")) {
            *error = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
            return std::nullopt;
        }
    }
    *error = QStringLiteral("cannot register the device");
    return std::nullopt;
}

std::optional<QList<PlaylistRecord>> PostgresDatabase::playlists(qint64 device)
{
    auto lease = m_pool->acquire();
    const PgResult result = lease.run("playlists", {number(device)});
    // A device without playlists gives an empty list; only a failed query gives nothing.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return std::nullopt;
    QList<PlaylistRecord> records;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        records.append({numberColumn(result, row, 0), column(result, row, 1), column(result, row, 2),
                        column(result, row, 3), column(result, row, 4), column(result, row, 5)});
    return records;
}

bool PostgresDatabase::addPlaylists(qint64 device, QList<PlaylistRecord> &records)
{
    auto lease = m_pool->acquire();
    // Every insert runs on this one lease between BEGIN and COMMIT, so a failure rolls back all
    // earlier inserts of the call.
    if (!lease.command("BEGIN"))
        return false;
    QList<qint64> ids;
    for (const PlaylistRecord &record : records) {
        const PgResult result =
            lease.run("add_playlist", {number(device), text(record.name), text(record.url),
                                       text(record.username), text(record.password), text(record.type)});
        if (!hasRow(result)) {
            lease.command("ROLLBACK");
            return false;
        }
        ids.append(numberColumn(result, 0, 0));
    }
    // Ids are written back only after COMMIT succeeds, so on failure the records keep the ids they
    // came with.
    if (!lease.command("COMMIT"))
        return false;
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].id = ids.at(i);
    return true;
}

bool PostgresDatabase::removePlaylists(qint64 device, const QList<qint64> &ids)
{
    // Builds a PostgreSQL array literal, e.g. ids 3 and 7 give "{3,7}" and no ids give "{}", which
    // deletes nothing; the device condition leaves other devices' playlists untouched.
    QByteArray array = "{";
    for (qint64 id : ids)
        array += (array.size() > 1 ? "," : "") + number(id);
    array += '}';
    auto lease = m_pool->acquire();
    return succeeded(lease.run("remove_playlists", {number(device), array}));
}

bool PostgresDatabase::setParentPin(qint64 device, const QString &pin)
{
    auto lease = m_pool->acquire();
    return succeeded(lease.run("set_pin", {text(pin), number(device)}));
}

// A new key is inserted at now + refill and always succeeds. An existing key moves from
// max(full_at, now) by refill only when that base is at most window ahead of now. Example with
// refill 30, window 60, now 1000: full_at 500 becomes 1030; 1050 becomes 1080; 1080 is 80 ahead,
// no row updates, RETURNING gives none and this is false.
bool PostgresDatabase::limitTake(const QString &key, qint64 now, qint64 refill, qint64 window)
{
    auto lease = m_pool->acquire();
    return hasRow(lease.run("limit_take", {text(key), number(now), number(refill), number(window)}));
}

// full_at becomes min(max(full_at, now) + refill, now + cap); e.g. now 1000, full_at 1900, refill
// 300, cap 1000 give min(2200, 2000) = 2000. A new key gets now + min(refill, cap).
void PostgresDatabase::limitSpend(const QString &key, qint64 now, qint64 refill, qint64 cap)
{
    auto lease = m_pool->acquire();
    lease.run("limit_spend", {text(key), number(now), number(refill), number(cap)});
}

qint64 PostgresDatabase::limitFullAt(const QString &key)
{
    auto lease = m_pool->acquire();
    const PgResult result = lease.run("limit_full_at", {text(key)});
    // A key without a row reads as 0, a time already past, like a full bucket.
    return hasRow(result) ? numberColumn(result, 0, 0) : 0;
}

void PostgresDatabase::limitForget(const QString &key)
{
    auto lease = m_pool->acquire();
    lease.run("limit_forget", {text(key)});
}

bool PostgresDatabase::createSession(const QByteArray &tokenHash, const SessionRecord &session)
{
    auto lease = m_pool->acquire();
    return succeeded(lease.run("session_create", {tokenHash, number(session.device), text(session.csrfToken),
                                                  number(session.expiresAt)}));
}

std::optional<SessionRecord> PostgresDatabase::findSession(const QByteArray &tokenHash, qint64 now)
{
    auto lease = m_pool->acquire();
    // Only sessions with expires_at at or after now match, so an expired session not yet pruned is
    // not returned.
    const PgResult result = lease.run("session_find", {tokenHash, number(now)});
    if (!hasRow(result))
        return std::nullopt;
    return SessionRecord{numberColumn(result, 0, 0), column(result, 0, 1), numberColumn(result, 0, 2)};
}

void PostgresDatabase::removeSession(const QByteArray &tokenHash)
{
    auto lease = m_pool->acquire();
    lease.run("session_remove", {tokenHash});
}

void PostgresDatabase::pruneExpired(qint64 now)
{
    auto lease = m_pool->acquire();
    // A missing limit key behaves like one whose full_at has passed, so dropping it changes no
    // later decision; sessions before now go, matching findSession's bound.
    lease.run("prune_limits", {number(now)});
    lease.run("prune_sessions", {number(now)});
}

QByteArray PostgresDatabase::sharedSetting(const QString &name, const QByteArray &candidate)
{
    auto lease = m_pool->acquire();
    // The offer inserts only when no row exists, so the first caller's candidate stays and every
    // caller reads the stored value; if the read fails, the caller's own candidate is returned.
    lease.run("setting_offer", {text(name), candidate});
    const PgResult result = lease.run("setting_get", {text(name)});
    return hasRow(result) ? column(result, 0, 0).toLatin1() : candidate;
}

bool PostgresDatabase::import(const PortalSnapshot &snapshot, QString *error)
{
    // Copies a snapshot into an empty database in one serializable transaction, rolled back by
    // fail at any error.
    auto lease = m_pool->acquire();
    const auto fail = [&](const PgResult &result, const QString &what) {
        *error =
            what + (result ? QStringLiteral(": ") +
                                 QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY))
                           : QString());
        lease.command("ROLLBACK");
        return false;
    };
    if (!lease.command("BEGIN ISOLATION LEVEL SERIALIZABLE"))
        return fail(PgResult(nullptr, PQclear), QStringLiteral("cannot begin the copy"));
    const PgResult count = lease.run("count_devices", {});
    if (!hasRow(count))
        return fail(count, QStringLiteral("cannot read the target database"));
    // Copying onto existing devices could clash with their row ids, so only an empty target is
    // accepted.
    if (numberColumn(count, 0, 0) != 0)
        return fail(PgResult(nullptr, PQclear),
                    QStringLiteral("the target database holds devices already; copy into an empty one"));
    qint64 lastDevice = 0;
    for (const PortalSnapshot::Device &device : snapshot.devices) {
        const DeviceRecord &record = device.record;
        const PgResult result = lease.run("import_device", {number(record.rowId), text(record.deviceId),
                                                            text(record.macAddress), text(record.deviceKey),
                                                            text(record.parentPin), text(device.createdAt)});
        if (!succeeded(result))
            return fail(result, QStringLiteral("cannot copy device %1").arg(record.rowId));
        // The highest copied row id, which the device sequence continues from.
        lastDevice = std::max(lastDevice, record.rowId);
    }
    for (const auto &[device, playlist] : snapshot.playlists) {
        const PgResult result = lease.run(
            "import_playlist", {number(playlist.id), number(device), text(playlist.name), text(playlist.url),
                                text(playlist.username), text(playlist.password), text(playlist.type)});
        if (!succeeded(result))
            return fail(result, QStringLiteral("cannot copy playlist %1").arg(playlist.id));
    }
    // Device row ids are never shown; playlist ids are, and one handed out before must never come again.
    const PgResult devices = lease.run("set_sequence", {"devices", number(std::max<qint64>(lastDevice, 1)),
                                                        lastDevice > 0 ? "true" : "false"});
    const PgResult playlists =
        lease.run("set_sequence", {"playlists", number(snapshot.nextPlaylistId), "false"});
    if (!succeeded(devices) || !succeeded(playlists))
        return fail(succeeded(devices) ? playlists : devices,
                    QStringLiteral("cannot continue the id sequences"));
    // A failed COMMIT leaves nothing of the copy in place.
    if (!lease.command("COMMIT")) {
        *error = QStringLiteral("cannot commit the copy");
        return false;
    }
    return true;
}
