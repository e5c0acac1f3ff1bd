#pragma once

#include "postgres_database.h"

// Reads everything a SQLite portal file holds, opening it read-only so that the file stays exactly as it
// was. The next playlist id continues SQLite's own sequence, which remembers ids of deleted playlists.
bool readSqliteSnapshot(const QString &path, PortalSnapshot *snapshot, QString *error);
