#pragma once

#include "app/my_app.h"
#include "app/service_registry.h"
#include "app/startup.h"

#include "portal_process.h"
#include "test_folders.h"
#include "wait.h"

#include <QFile>
#include <QQuickWindow>

#include <memory>

// The program's window as main() brings it up: installation settings naming `portal`, an environment asset
// with `version`, the start-up sequence and the screens. The window is loaded but not shown yet.
struct ProgramWindow {
    std::unique_ptr<MyApp> app;
    QQuickWindow *window = nullptr;

    // Empty on success, else what failed.
    QString start(const TestFolders &folders, const PortalProcess &portal, const QByteArray &version)
    {
        QFile config(folders.path(QStringLiteral("mirelo.conf")));
        QFile asset(folders.path(QStringLiteral("asset.env")));
        if (!config.open(QIODevice::WriteOnly) || !asset.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the settings or the asset");
        config.write(QStringLiteral("[portal]\napiBases=%1\nwebUrl=%2\n")
                         .arg(portal.apiBase(), portal.webBase())
                         .toUtf8());
        config.close();
        asset.write("APP_VERSION=" + version + '\n');
        asset.close();
        qputenv("MIRELO_CONFIG", config.fileName().toUtf8());

        ServiceRegistry &registry = ServiceRegistry::instance();
        const StartupResult started = bounded::waitFor(runStartup(registry, StartupOptions{asset.fileName()}));
        if (!started.ok)
            return started.error;
        app = std::make_unique<MyApp>(registry);
        window = app->load();
        return window ? QString() : QStringLiteral("the screens did not load");
    }
};
