#pragma once

#include <QString>

class PortalDatabase;
class WordTables;

// Serves the device API under /api and the "mylist" page at / until SIGINT or SIGTERM. Prints
// "mirelo-portal listening on http://HOST:PORT/" on standard output once it accepts connections (PORT is
// the one bound when 0 was asked for). Gives the process exit code.
int servePortal(const QString &host, int port, PortalDatabase &database, const WordTables &words);
