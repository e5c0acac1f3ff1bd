#include "platform/raise_window.h"

#include <QGuiApplication>
#include <QWindow>

void raiseWindow(QWindow &window)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    // Wayland leaves raising and focus to the compositor: a client without an activation token may not take
    // them, and asking only draws a warning.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    window.raise();
    window.requestActivate();
}
