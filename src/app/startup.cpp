/*
 * Runs the start-up steps before the window in a fixed order, and each step waits for the one
 * before it. Every failing step returns a StartupResult with ok false and its reason, and later
 * steps do not run. Shared values (API address, web address, data path, version) are written into
 * appValues() along the way, so a failed start can leave some of them set.
 */
#include "app/startup.h"

#include "app/service_registration.h"
#include "app/service_registry.h"
#include "logger_setup.h"
#include "player/mpv_setup.h"
#include "repositories/storage/storage_repository.h"
#include "shared/config/app_config.h"
#include "shared/config/app_values.h"
#include "shared/config/env_asset.h"

#include <QDir>
#include <QStandardPaths>

QString defaultDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/localData");
}

QCoro::Task<StartupResult> runStartup(ServiceRegistry &registry, StartupOptions options)
{
    initRootLogger();
    co_await registerServices(registry);
    AppValues &values = appValues();
    // value(0) gives an empty string when no API base is configured, instead of reading out of
    // range.
    values.apiUrl = registry.get<AppConfig>().settings().portalApiBases.value(0);
    values.portalWebUrl = registry.get<AppConfig>().settings().portalWebUrl;

    values.dataPath = defaultDataPath();
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(values.dataPath))
        co_return StartupResult{false, QStringLiteral("cannot create the data folder %1").arg(values.dataPath)};

    // The stores learn the data path before the storage service is first requested below, so the
    // core store opens inside that folder.
    registry.keyValueStores().init(values.dataPath);

    auto &storage = registry.get<StorageRepository>();
    // On failure, the storage service's lastError() becomes the reason.
    if (!co_await storage.initCoreStorage())
        co_return StartupResult{false, storage.lastError()};

    QString error;
    if (!prepareMpv(&error))
        co_return StartupResult{false, error};

    const auto env = env_asset::load(options.envAssetPath, &error);
    if (!env)
        co_return StartupResult{false, error};
    values.appVersion = env_asset::appVersion(*env);
    co_return StartupResult{true, {}};
}
