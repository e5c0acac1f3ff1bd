#include "app/my_app.h"
#include "platform/command_line.h"
#include "platform/mpris_service.h"
#include "platform/quit_on_signals.h"
#include "platform/raise_window.h"
#include "platform/screensaver_inhibitor.h"
#include "platform/single_instance.h"
#include "shared/config/app_values.h"
#include "shared/config/env_asset.h"
#include "shared/config/service_registry.h"
#include "shared/config/startup.h"
#include "shared/config/window_setup.h"
#include "shared/utils/single_heap.h"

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
    useOneMallocArena();
    // Before any window object: these must answer without a display.
    if (const auto status = command_line::answerEarly(argc, argv))
        return *status;

    QGuiApplication::setApplicationName(QStringLiteral("mirelo"));
    // The desktop entry: media panels and Wayland compositors find the name and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mirelo.Mirelo"));
    // libmpv renders through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (app.arguments().size() > 1) {
        std::fprintf(stderr, "mirelo: unexpected argument '%s' (try --help)\n",
                     qPrintable(app.arguments().at(1)));
        return 2;
    }

    SingleInstance instance(defaultDataPath());
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::NoAnswer:
        std::fprintf(stderr, "mirelo: Mirelo is already running\n");
        return 1;
    }
    QuitOnSignals quitOnSignals;

    ServiceRegistry &registry = ServiceRegistry::instance();
    const StartupResult started =
        QCoro::waitFor(runStartup(registry, StartupOptions{env_asset::kBundledPath}));
    if (!started.ok) {
        std::fprintf(stderr, "mirelo: cannot start: %s\n", qPrintable(started.error));
        return 1;
    }
    if (quitOnSignals.received())
        return 0;

    int status = 0;
    {
        MyApp root(registry);
        QQuickWindow *window = root.load();
        if (!window) {
            std::fprintf(stderr, "mirelo: cannot load the user interface\n");
            return 1;
        }
        window_setup::setUpWindow(*window, appValues().appVersion);
        QObject::connect(&instance, &SingleInstance::raiseRequested, window,
                         [window] { raiseWindow(*window); });
        MprisService mpris([window] { raiseWindow(*window); });
        ScreensaverInhibitor screensaver;
        QObject::connect(&quitOnSignals, &QuitOnSignals::quitRequested, &app, &QCoreApplication::quit);
        if (quitOnSignals.received())
            return 0;
        window->show();
        status = app.exec();
    }
    // The services and their stores close while the application object still exists and before the
    // instance lock goes, so that the next start finds every store free.
    registry.reset();
    return status;
}
