#pragma once

#include <QImage>

class QSGImageNode;

namespace guide_picture {

// Shows on `node` the part of `image` (its left edge at `left` in the item's coordinates, as tall as the
// item) that falls in [from, to); nothing when none does. The image may be wider than the item: only the
// part shown is drawn.
void showPart(QSGImageNode *node, const QImage &image, qreal left, qreal from, qreal to, qreal height);

} // namespace guide_picture
