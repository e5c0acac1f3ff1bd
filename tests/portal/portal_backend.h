#pragma once

#include "postgres_server.h"
#include "test_folders.h"

#include <memory>

// The database the portal tests run on, chosen by MIRELO_TEST_PORTAL_BACKEND: a SQLite file in the test's
// folders ("sqlite", the default), or a fresh database on a PostgreSQL server of the test's own
// ("postgresql"). Each call gives a new, empty portal database.
class PortalBackend {
public:
    static bool isPostgres() { return qgetenv("MIRELO_TEST_PORTAL_BACKEND") == "postgresql"; }

    QString newDatabase(const TestFolders &folders, const QString &name)
    {
        if (!isPostgres())
            return folders.path(name + QStringLiteral(".db"));
        if (!m_server) {
            m_server = std::make_unique<PostgresServer>();
            if (!m_server->start())
                return {};
        }
        if (!m_server->createDatabase(name))
            return {};
        return m_server->connection(name);
    }

    PostgresServer *server() { return m_server.get(); }

private:
    std::unique_ptr<PostgresServer> m_server;
};
