/*
 * Registers the services with the registry, then waits until the registry reports them all ready.
 * The configuration is registered with a separate initialisation step and each repository as a
 * lazy singleton. Each factory resolves its dependencies only when it runs, so a factory may name
 * services registered further down.
 */
#include "shared/config/service_registration.h"

#include "repositories/content/content_repository.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/playlist/provider_client.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_config.h"
#include "shared/config/service_registry.h"

QCoro::Task<> registerServices(ServiceRegistry &r)
{
    // The second callable initialises the AppConfig made by the first; the factories below read
    // its settings.
    r.registerAsyncSingleton<AppConfig>([](ServiceRegistry &) { return std::make_unique<AppConfig>(); },
                                        [](AppConfig &config) { return config.init(); });
    // StorageRepository and DataEncodeRepository are registered later, but are fetched only when
    // this factory runs.
    r.registerLazySingleton<UtilRepository>([](ServiceRegistry &r) {
        auto util = std::make_unique<UtilRepository>(r.get<StorageRepository>(), r.get<DataEncodeRepository>());
        // The lock code comes from the installation settings: the shipped default unless the INI
        // file sets one.
        util->setDefaultLockCode(r.get<AppConfig>().settings().defaultLockCode);
        return util;
    });
    r.registerLazySingleton<PlaylistRepository>([](ServiceRegistry &r) {
        return std::make_unique<PlaylistRepository>(r.get<StorageRepository>(), r.get<UtilRepository>(),
                                                    r.get<DataEncodeRepository>(), r.get<AppConfig>().settings());
    });
    r.registerLazySingleton<ProviderClient>([](ServiceRegistry &) { return std::make_unique<ProviderClient>(); });
    r.registerLazySingleton<StorageRepository>([](ServiceRegistry &r) {
        // The storage takes the registry's key-value stores and owns the ValueProtector made here.
        return std::make_unique<StorageRepository>(r.keyValueStores(), std::make_unique<ValueProtector>());
    });
    r.registerLazySingleton<PlayerRepository>([](ServiceRegistry &r) {
        return std::make_unique<PlayerRepository>(r.get<UtilRepository>(), r.get<StorageRepository>());
    });
    r.registerLazySingleton<ContentRepository>([](ServiceRegistry &r) {
        return std::make_unique<ContentRepository>(r.get<StorageRepository>(), r.get<UtilRepository>());
    });
    r.registerLazySingleton<DataEncodeRepository>(
        [](ServiceRegistry &) { return std::make_unique<DataEncodeRepository>(); });
    // Resumes only after the registry reports every registered service ready.
    co_await r.allReady();
}
