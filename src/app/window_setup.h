#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWindow;

namespace window_setup {

inline constexpr QSize kWindowSize{1280, 720};

QString windowTitle(const QString &appVersion);
// Top-left corner that centres a window of `size` on `workArea`.
QPoint centredPosition(const QSize &size, const QRect &workArea);
// Title, fixed 1280 × 720 size, centred on the work area of the display under the pointer.
void setUpWindow(QWindow &window, const QString &appVersion);
// Full screen needs the fixed size lifted; leaving it restores the fixed 1280 × 720 window.
void setFullScreen(QWindow &window, bool on);

} // namespace window_setup
