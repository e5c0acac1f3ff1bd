#include "app/my_app.h"
#include "shared/config/app_values.h"
#include "shared/config/env_asset.h"
#include "shared/config/service_registry.h"
#include "shared/config/startup.h"
#include "shared/config/window_setup.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication::setApplicationName(QStringLiteral("mirelo"));
    // libmpv renders through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    ServiceRegistry &registry = ServiceRegistry::instance();
    const StartupResult started = QCoro::waitFor(runStartup(registry, StartupOptions{env_asset::kBundledPath}));
    if (!started.ok) {
        std::fprintf(stderr, "mirelo: cannot start: %s\n", qPrintable(started.error));
        return 1;
    }

    MyApp root(registry);
    QQuickWindow *window = root.load();
    if (!window) {
        std::fprintf(stderr, "mirelo: cannot load the user interface\n");
        return 1;
    }
    window_setup::setUpWindow(*window, appValues().appVersion);
    window->show();
    return app.exec();
}
