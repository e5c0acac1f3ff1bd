/*
 * Crops an image node to the part of [from, to) the image covers, turning item units into source
 * pixels through the device pixel ratio; an empty rect hides it.
 */
#include "guide_picture.h"

#include <QSGImageNode>

#include <algorithm>

namespace guide_picture {

void showPart(QSGImageNode *node, const QImage &image, qreal left, qreal from, qreal to, qreal height)
{
    const qreal ratio = image.isNull() ? 1 : image.devicePixelRatio();
    const qreal imageWidth = image.isNull() ? 0 : image.width() / ratio;
    from = std::max(from, left);
    to = std::min(to, left + imageWidth);
    if (image.isNull() || to <= from) {
        node->setRect(QRectF());
        node->setSourceRect(QRectF());
        return;
    }
    node->setRect(QRectF(from, 0, to - from, height));
    // With ratio 2, a part starting 10 units past the left edge starts at source pixel 20.
    node->setSourceRect(QRectF((from - left) * ratio, 0, (to - from) * ratio, image.height()));
}

} // namespace guide_picture
