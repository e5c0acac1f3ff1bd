#pragma once

#include <iterator>

// The portal's schema on SQLite, one entry per version; entry n brings version n to n + 1. The same tables
// and columns as on PostgreSQL (schema_postgres.h), in each one's own types.
namespace schema_sqlite {

inline constexpr const char *kMigrationTable = R"(
CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY,
    applied_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)";

inline constexpr const char *kMigrations[] = {
    // 1: devices and their playlists. Playlist ids are never reused (AUTOINCREMENT): the program keeps
    // marks per playlist id.
    R"(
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
)",
    // 2: what several processes share, in rows that expire.
    R"(
CREATE TABLE rate_limits (
    key TEXT PRIMARY KEY,
    full_at INTEGER NOT NULL
);
CREATE INDEX rate_limits_by_time ON rate_limits(full_at);
CREATE TABLE mylist_sessions (
    token_hash TEXT PRIMARY KEY,
    device INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
    csrf_token TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX mylist_sessions_by_time ON mylist_sessions(expires_at);
CREATE TABLE portal_settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)",
};

} // namespace schema_sqlite
