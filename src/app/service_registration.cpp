/*
 * Registers every service with the registry as a factory, then waits for the asynchronous ones to
 * be ready. Registration order does not matter for dependencies: a lazy singleton is built only on
 * its first get(), and its factory then asks the registry for the services it takes, building
 * those first. AppConfig is the only asynchronous entry, so the final await covers its init()
 * alone. Services whose factories read AppConfig's settings see the initialised values when they
 * are first requested after this task completes.
 */
#include "app/service_registration.h"

#include "app/service_registry.h"
#include "repositories/content/content_repository.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/player/saved_volume.h"
#include "repositories/player/subtitle_size.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/playlist/provider_client.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/device_identity.h"
#include "repositories/util/parental_lock.h"
#include "repositories/util/portal_pin_change.h"
#include "repositories/util/time_texts.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_config.h"

QCoro::Task<> registerServices(ServiceRegistry &r)
{
    // registerAsyncSingleton also queues an init that calls get<AppConfig>(), so AppConfig is
    // built when allReady() runs that init, and config.init() is awaited there.
    r.registerAsyncSingleton<AppConfig>([](ServiceRegistry &) { return std::make_unique<AppConfig>(); },
                                        [](AppConfig &config) { return config.init(); });
    r.registerLazySingleton<WordTable>([](ServiceRegistry &) { return std::make_unique<WordTable>(); });
    r.registerLazySingleton<DeviceIdentity>(
        [](ServiceRegistry &r) { return std::make_unique<DeviceIdentity>(r.get<StorageRepository>()); });
    r.registerLazySingleton<TimeTexts>(
        [](ServiceRegistry &r) { return std::make_unique<TimeTexts>(r.get<StorageRepository>()); });
    // The default lock code comes from AppConfig's settings, so the lock reads them when it is
    // first requested, not at registration.
    r.registerLazySingleton<ParentalLock>([](ServiceRegistry &r) {
        auto lock = std::make_unique<ParentalLock>(r.get<StorageRepository>());
        lock->setDefaultCode(r.get<AppConfig>().settings().defaultLockCode);
        return lock;
    });
    r.registerLazySingleton<PortalPinChange>(
        [](ServiceRegistry &r) { return std::make_unique<PortalPinChange>(r.get<DataEncodeRepository>()); });
    // Registered before StorageRepository and DataEncodeRepository; this is harmless because the
    // factory runs only on the first get(), when both are registered.
    r.registerLazySingleton<PlaylistRepository>([](ServiceRegistry &r) {
        return std::make_unique<PlaylistRepository>(r.get<StorageRepository>(), r.get<DataEncodeRepository>(),
                                                    r.get<AppConfig>().settings());
    });
    r.registerLazySingleton<ProviderClient>([](ServiceRegistry &) { return std::make_unique<ProviderClient>(); });
    // The storage service opens its stores through the registry's key-value stores, and the
    // ValueProtector is handed over as a unique_ptr, so the storage service owns it.
    r.registerLazySingleton<StorageRepository>([](ServiceRegistry &r) {
        return std::make_unique<StorageRepository>(r.keyValueStores(), std::make_unique<ValueProtector>());
    });
    r.registerLazySingleton<PlayerRepository>([](ServiceRegistry &r) {
        return std::make_unique<PlayerRepository>(r.get<StorageRepository>());
    });
    r.registerLazySingleton<SavedVolume>(
        [](ServiceRegistry &r) { return std::make_unique<SavedVolume>(r.get<StorageRepository>()); });
    r.registerLazySingleton<SubtitleSize>(
        [](ServiceRegistry &r) { return std::make_unique<SubtitleSize>(r.get<StorageRepository>()); });
    r.registerLazySingleton<ContentRepository>([](ServiceRegistry &r) {
        return std::make_unique<ContentRepository>(r.get<StorageRepository>(), r.get<WordTable>());
    });
    r.registerLazySingleton<DataEncodeRepository>(
        [](ServiceRegistry &) { return std::make_unique<DataEncodeRepository>(); });
    // allReady() moves the queued inits out and awaits them one after another; here that is only
    // AppConfig's.
    co_await r.allReady();
}
