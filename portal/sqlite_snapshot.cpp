/*
 * Copies every device and playlist of a SQLite portal file into a PortalSnapshot, opening it
 * read-only inside one read transaction. textColumn turns a column into a QString, and eachRow
 * steps a query and hands each row to a callback. The three queries run in order, and the first
 * failure skips the rest. The next playlist id is one past the larger of the biggest id read and
 * the sqlite_sequence value. The transaction is rolled back at the end in every case, as nothing
 * is written.
 */
#include "sqlite_snapshot.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace {

// A SQL NULL gives a null QString, not an empty one. The byte count is read after the text, so it
// measures the UTF-8 form.
QString textColumn(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

// Runs `sql` and hands each row to `row`; false on any failure.
template <typename Row> bool eachRow(sqlite3 *db, const char *sql, Row row)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    // Holds the step code that ended the loop. SQLITE_DONE means every row was read; an error
    // part-way gives false, though earlier rows were already handed to `row`.
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    return result == SQLITE_DONE;
}

} // namespace

bool readSqliteSnapshot(const QString &path, PortalSnapshot *snapshot, QString *error)
{
    if (!QFile::exists(path)) {
        *error = QStringLiteral("there is no file %1").arg(path);
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // Waits up to five seconds for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // One read transaction: a portal still serving the file cannot change it halfway through the copy.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    qint64 lastPlaylist = 0;
    ok = ok && eachRow(db,
                       "SELECT id, device_id, mac_address, device_key, parent_pin, created_at FROM devices "
                       "ORDER BY id",
                       [&](sqlite3_stmt *row) {
                           snapshot->devices.append(
                               {DeviceRecord{sqlite3_column_int64(row, 0), textColumn(row, 1),
                                             textColumn(row, 2), textColumn(row, 3), textColumn(row, 4)},
                                textColumn(row, 5)});
                       });
    ok = ok && eachRow(db,
                       "SELECT id, device, name, url, username, password, playlist_type FROM playlists "
                       "ORDER BY id",
                       [&](sqlite3_stmt *row) {
                           const qint64 id = sqlite3_column_int64(row, 0);
                           snapshot->playlists.append(
                               {sqlite3_column_int64(row, 1),
                                PlaylistRecord{id, textColumn(row, 2), textColumn(row, 3), textColumn(row, 4),
                                               textColumn(row, 5), textColumn(row, 6)}});
                           // Tracks the largest id still present, used when the sequence row is
                           // missing.
                           lastPlaylist = std::max(lastPlaylist, id);
                       });
    // The sequence row exists once a playlist was ever added; it is at least the largest id there is.
    ok =
        ok && eachRow(db, "SELECT seq FROM sqlite_sequence WHERE name = 'playlists'", [&](sqlite3_stmt *row) {
            // Example: playlists 1 to 3 remain after 4 to 7 were deleted, so seq is 7 and the next
            // id is 8. With no sequence row the value stays at the largest id read, or 0 for no
            // playlists, giving 1.
            lastPlaylist = std::max(lastPlaylist, sqlite3_column_int64(row, 0));
        });
    if (!ok)
        *error = QStringLiteral("%1 is not a usable portal database: %2")
                     .arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
    // Set even when reading failed.
    snapshot->nextPlaylistId = lastPlaylist + 1;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}
