#pragma once

#include "app/app_blocs.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/playlist/provider_client.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/device_identity.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <memory>
#include "wait.h"

// The program's services and state holders over a store folder of their own, registered as the program
// registers them, with the installation settings naming `apiBases`. `dataDir` may be used by two
// fixtures in turn to play a second start of the same installation.
class AppFixture {
public:
    AppFixture(const QString &dataDir, const QStringList &apiBases)
    {
        // A new start: the app-wide values and the word table begin empty.
        appValues() = AppValues{};
        LanguageStrings::data().clear();
        const QString config = dataDir + QStringLiteral("/../mirelo.conf");
        QDir().mkpath(dataDir);
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("[portal]\napiBases=\"" + apiBases.join(QLatin1Char(',')).toUtf8() + "\"\n");
        file.close();
        qputenv("MIRELO_CONFIG", config.toUtf8());

        registry = std::make_unique<ServiceRegistry>();
        bounded::waitFor(registerServices(*registry));
        appValues().apiUrl = apiBases.value(0);
        registry->keyValueStores().init(dataDir);
        ready = bounded::waitFor(storage().initCoreStorage());
        blocs = std::make_unique<AppBlocs>(*registry);
        ContentBloc *content = &blocs->contentBloc();
        QObject::connect(content, &ContentBloc::stateChanged, content, [this, content] {
            if (content->state().status == ContentProcessStatus::LOADING) {
                catalogueLoads.append(content->state().account.isM3u() ? QStringLiteral("m3u") : QStringLiteral("api"));
                sinceCatalogueLoad.start();
            } else if (content->state().status == ContentProcessStatus::LOADED) {
                ++cataloguesLoaded;
            }
        });
        QObject::connect(&session(), &PlaylistSession::catalogueLoadEnded, content,
                         [this, content] { statusAtLoadEnd.append(content->state().status); });
    }

    ~AppFixture()
    {
        // State holders first: the services outlive them in the program too.
        blocs.reset();
    }

    StorageRepository &storage() { return registry->get<StorageRepository>(); }
    PlaylistRepository &playlists() { return registry->get<PlaylistRepository>(); }
    ProviderClient &provider() { return registry->get<ProviderClient>(); }
    PlaylistSession &session() { return blocs->playlistSession(); }
    PlayListBloc &playListBloc() { return blocs->playListBloc(); }
    UserBloc &userBloc() { return blocs->userBloc(); }
    ContentBloc &contentBloc() { return blocs->contentBloc(); }
    QString core(const QString &key) { return storage().getCoreData(key); }
    // The store the selection opened, "" before any.
    QString openPlaylistStore() { return storage().dataHive() ? storage().dataHive()->name() : QString(); }

    // What the splash screen does: the device identifier, then the start-up; where it leads.
    StartOutcome start()
    {
        bounded::waitFor(registry->get<DeviceIdentity>().getDeviceId());
        return bounded::waitFor(session().start(), std::chrono::seconds(60));
    }

    std::unique_ptr<ServiceRegistry> registry;
    std::unique_ptr<AppBlocs> blocs;
    bool ready = false;
    // Each catalogue load the content state started: "api" through the player API, "m3u" from the address.
    QStringList catalogueLoads;
    int cataloguesLoaded = 0;
    // The content state's status each time the session told a catalogue load ended.
    QList<ContentProcessStatus> statusAtLoadEnd;
    QElapsedTimer sinceCatalogueLoad;
};
