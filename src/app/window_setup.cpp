/*
 * Sets up the application window at a fixed 1280 × 720 size and moves it between that size and
 * full screen.
 */
#include "app/window_setup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace window_setup {

QString windowTitle(const QString &appVersion) { return QStringLiteral("Mirelo v") + appVersion; }

QPoint centredPosition(const QSize &size, const QRect &workArea)
{
    // Integer halves: a 1280 × 720 window on a work area at (0, 0) of 1920 × 1080 gets (0 + 960 −
    // 640, 0 + 540 − 360) = (320, 180).
    return {workArea.left() + workArea.width() / 2 - size.width() / 2,
            workArea.top() + workArea.height() / 2 - size.height() / 2};
}

void setUpWindow(QWindow &window, const QString &appVersion)
{
    window.setTitle(windowTitle(appVersion));
    // Equal minimum and maximum sizes make the window manager refuse resizing.
    window.setMinimumSize(kWindowSize);
    window.setMaximumSize(kWindowSize);
    window.resize(kWindowSize);

    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the title and size are kept and the position is left to the system.
    if (!screen)
        return;
    QRect workArea = screen->availableGeometry();
    // An empty available area falls back to the full screen geometry.
    if (workArea.isEmpty())
        workArea = screen->geometry();
    window.setScreen(screen);
    window.setPosition(centredPosition(window.size(), workArea));
}

void setFullScreen(QWindow &window, bool on)
{
    if (on) {
        window.setMinimumSize(QSize(0, 0));
        window.setMaximumSize(QSize((1 << 24) - 1, (1 << 24) - 1)); // Qt's "no limit"
        window.showFullScreen();
        return;
    }
    // The window leaves full screen before the size limits return, and is then resized back to the
    // fixed size.
    window.showNormal();
    window.setMinimumSize(kWindowSize);
    window.setMaximumSize(kWindowSize);
    window.resize(kWindowSize);
}

} // namespace window_setup
