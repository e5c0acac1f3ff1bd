#pragma once

#include <QString>

class ClientAddress;
class GuardedServer;
class MylistSessions;
class PortalApi;
class PortalDatabase;
class WordTables;

// Routes the device API under /api and the "mylist" page at / to `api`, `database` and `sessions`, which
// must outlive the server, and sets the answers the server gives by itself (unknown paths, unreadable
// requests, internal errors, 503 while the database is out of reach). `clients` tells each request's
// client address.
void registerPortalRoutes(GuardedServer &server, PortalApi &api, PortalDatabase &database,
                          MylistSessions &sessions, const ClientAddress &clients);

struct ServeOptions {
    QString host;
    int port = 0;
    QString trustedProxy; // "" for none
};

// Serves the device API under /api and the "mylist" page at / until SIGINT or SIGTERM. Prints
// "mirelo-portal listening on http://HOST:PORT/" on standard output once it accepts connections (PORT is
// the one bound when 0 was asked for). Gives the process exit code.
int servePortal(const ServeOptions &options, PortalDatabase &database, const WordTables &words);
