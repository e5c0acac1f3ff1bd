#pragma once

#include <QCoroTask>
#include <QString>

class ServiceRegistry;

struct StartupOptions {
    QString envAssetPath; // the bundled ".env" unless a test names another
};

struct StartupResult {
    bool ok = false;
    QString error; // why start-up stopped
};

// Start-up up to the window, in order: logging off, services registered, data folder created, key-value
// stores initialised, core store opened, libmpv prepared, APP_VERSION read. Every step waits for the one
// before it; the first failure stops start-up.
QCoro::Task<StartupResult> runStartup(ServiceRegistry &registry, StartupOptions options);

// The platform's application data location followed by "/localData".
QString defaultDataPath();
