#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

// What a window test reads from the pictures the simulator's media put on screen.
namespace picture_checks {

// The colour the simulator gives the live clip of channel `n` (make-live-media).
inline QColor clipColour(int n)
{
    return QColor::fromHsvF(double((((n - 1) % 50 + 1) * 137) % 360) / 360.0, 0.75, 0.8);
}

// Within the drift that scaling and the video's colour conversion leave.
inline bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// The colour at the top middle of `video` in the window's picture (away from the clip's number and counter).
inline QColor topColour(QQuickWindow *window, const QQuickItem *video)
{
    const QPointF top = video->mapToScene(QPointF(video->width() / 2, video->height() * 0.12));
    return window->grabWindow().pixelColor(top.toPoint());
}

// Grid points of the picture area that are neither black nor grey: the test pattern is drawn.
inline int colourfulPoints(const QImage &frame)
{
    int count = 0;
    for (int y = 100; y < frame.height() - 100; y += 20)
        for (int x = 100; x < frame.width() - 100; x += 20) {
            const QColor c = frame.pixelColor(x, y);
            count += c.saturation() > 60 && c.value() > 40;
        }
    return count;
}

} // namespace picture_checks
