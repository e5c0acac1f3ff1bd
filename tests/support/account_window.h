#pragma once

#include "app/my_app.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "repositories/storage/storage_repository.h"

#include "demo_provider_process.h"
#include "scripted_http_server.h"
#include "test_folders.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The program's window signed in to the simulator's account, with no portal: the settings name a portal that
// nobody answers (so the splash screen's portal flow ends and only the test moves pages), followed by
// `extraSettings`; the services are registered and the core store and playlist "p1" opened. The test loads
// the catalogue with the simulator's account. The window is loaded, not shown. Empty on success, else what
// failed.
[[nodiscard]] inline QString loadSignedInWindow(const TestFolders &folders,
                                                std::unique_ptr<MyApp> &app, QQuickWindow *&window,
                                                const QString &extraSettings = {})
{
    QFile config(folders.path(QStringLiteral("mirelo.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the settings");
    config.write(QStringLiteral("[portal]\napiBases=%1\n").arg(refusedBase()).toUtf8() +
                 extraSettings.toUtf8());
    config.close();
    qputenv("MIRELO_CONFIG", config.fileName().toUtf8());

    ServiceRegistry &registry = ServiceRegistry::instance();
    bounded::waitFor(registerServices(registry));
    if (!QDir().mkpath(folders.path(QStringLiteral("data"))))
        return QStringLiteral("cannot make the data folder");
    registry.keyValueStores().init(folders.path(QStringLiteral("data")));
    auto &storage = registry.get<StorageRepository>();
    if (!bounded::waitFor(storage.initCoreStorage()) ||
        !bounded::waitFor(storage.initDataStroage(QStringLiteral("p1"))))
        return QStringLiteral("the stores did not open");
    app = std::make_unique<MyApp>(registry);
    window = app->load();
    return window ? QString() : QStringLiteral("the screens did not load");
}
