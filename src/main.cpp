#include "shared/config/app_values.h"
#include "shared/config/env_asset.h"
#include "shared/config/service_registry.h"
#include "shared/config/startup.h"
#include "shared/config/window_setup.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication::setApplicationName(QStringLiteral("mirelo"));
    // libmpv renders through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    const StartupResult started =
        QCoro::waitFor(runStartup(ServiceRegistry::instance(), StartupOptions{env_asset::kBundledPath}));
    if (!started.ok) {
        std::fprintf(stderr, "mirelo: cannot start: %s\n", qPrintable(started.error));
        return 1;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mirelo/app/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "mirelo: cannot load the user interface\n");
        return 1;
    }
    window_setup::setUpWindow(*window, appValues().appVersion);
    window->show();
    return app.exec();
}
