#pragma once

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/device_identity.h"
#include "repositories/util/portal_pin_change.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include "wait.h"

// The program's portal side over a store folder of its own, as the program builds it at start-up.
// `dataDir` may be shared by two fixtures in turn to play a second start of the same installation.
class ClientFixture {
public:
    ClientFixture(const QString &dataDir, const QString &keyFile, const QStringList &apiBases)
    {
        // A new start: the app-wide values and the word table begin empty.
        appValues() = AppValues{};
        LanguageStrings::data().clear();
        QDir().mkpath(dataDir);
        m_stores.init(dataDir);
        storage = std::make_unique<StorageRepository>(m_stores, std::make_unique<ValueProtector>(keyFile));
        ready = bounded::waitFor(storage->initCoreStorage());
        InstallationSettings settings = InstallationSettings::defaults();
        settings.portalApiBases = apiBases;
        appValues().apiUrl = apiBases.value(0);
        device = std::make_unique<DeviceIdentity>(*storage);
        pinChange = std::make_unique<PortalPinChange>(encoder);
        playlists = std::make_unique<PlaylistRepository>(*storage, encoder, settings);
    }

    ~ClientFixture()
    {
        // Let the next fixture open the same stores.
        playlists.reset();
        pinChange.reset();
        device.reset();
        storage.reset();
    }

    // What the splash screen does: the device identifier, then the start-up request.
    DeviceData start()
    {
        bounded::waitFor(device->getDeviceId());
        return bounded::waitFor(playlists->load());
    }

    QString core(const QString &key) const { return storage->getCoreData(key); }

    bool ready = false;
    DataEncodeRepository encoder;
    std::unique_ptr<StorageRepository> storage;
    WordTable words;
    std::unique_ptr<DeviceIdentity> device;
    std::unique_ptr<PortalPinChange> pinChange;
    std::unique_ptr<PlaylistRepository> playlists;

private:
    KeyValueStores m_stores;
};
