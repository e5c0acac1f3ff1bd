#include "app/app_run.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "app/window_setup.h"
#include "platform/command_line.h"
#include "platform/mpris_service.h"
#include "platform/quit_on_signals.h"
#include "platform/raise_window.h"
#include "platform/screensaver_inhibitor.h"
#include "platform/single_instance.h"
#include "shared/config/app_values.h"
#include "shared/utils/single_heap.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <utility>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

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

    qCDebug(lcStartup) << "application made";
    // Declared after the instance lock and before the screens: the services and their stores close after the
    // screens are gone, while the application object still exists, and before the lock goes, so that the
    // next start finds every store free.
    AppRun run;
    const StartupResult started = run.start();
    if (!started.ok) {
        std::fprintf(stderr, "mirelo: cannot start: %s\n", qPrintable(started.error));
        return 1;
    }
    if (quitOnSignals.received())
        return 0;

    qCDebug(lcStartup) << "services and core store ready";
    MyApp root(run.services());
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
    qCDebug(lcStartup) << "screens loaded";
    // The splash screen's first frame; later frames are not told.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [told = false]() mutable {
        if (!std::exchange(told, true))
            qCDebug(lcStartup) << "first frame shown";
    });
    window->show();
    return app.exec();
}
