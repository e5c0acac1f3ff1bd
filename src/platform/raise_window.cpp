/*
 * Clears only the minimized state, keeping maximized or full screen, then shows, raises and
 * activates.
 */
#include "platform/raise_window.h"

#include <QWindow>

void raiseWindow(QWindow &window)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}
