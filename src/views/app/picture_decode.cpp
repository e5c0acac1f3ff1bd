/*
 * Decodes downloaded picture bytes into an image of a requested shape, refusing unreadable or
 * oversized pictures before decoding. The reader's declared size is checked first; where the
 * picture is not stored turned by 90 degrees, the crop and scale are handed to the reader so it
 * decodes only what is needed. Afterwards any picture that still differs from the wanted size is
 * cropped and scaled in memory, which also covers turned pictures and readers that ignore the clip
 * or scale.
 */
#include "app/picture_decode.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The part of a picture of `size` that fills `target` when scaled: centred, the target's proportions.
QRect cropToFill(QSize size, QSize target)
{
    // The larger ratio covers both sides. Example: size 400x200, target 100x100 gives scale
    // max(0.25, 0.5) = 0.5, kept 200x200, placed at (100, 0).
    const double scale = std::max(double(target.width()) / size.width(), double(target.height()) / size.height());
    const QSize kept(std::min(size.width(), int(std::lround(target.width() / scale))),
                     std::min(size.height(), int(std::lround(target.height() / scale))));
    return QRect(QPoint((size.width() - kept.width()) / 2, (size.height() - kept.height()) / 2), kept);
}

// The size a picture of `size` is shown at within `target`; a zero side of the target follows the other.
QSize fitWithin(QSize size, QSize target)
{
    if (target.width() <= 0 && target.height() <= 0)
        return size;
    // A missing side becomes unbounded. Example: size 800x600, target 400x0 gives bound
    // 400xINT_MAX and a shown size of 400x300.
    QSize bound(target.width() > 0 ? target.width() : INT_MAX, target.height() > 0 ? target.height() : INT_MAX);
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    // expandedTo keeps a very thin picture from scaling down to a zero side.
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QImage decodePicture(const QByteArray &bytes, QSize target, PictureFit fit, qint64 maxPixels, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A reader that cannot even tell the size gets no further, so nothing is decoded.
    if (!size.isValid() || size.isEmpty()) {
        *error = QStringLiteral("The picture cannot be read: %1").arg(reader.errorString());
        return {};
    }
    // Multiplied in 64 bits so two large int sides cannot overflow.
    if (qint64(size.width()) * size.height() > maxPixels) {
        *error = QStringLiteral("The picture is too large: %1 x %2").arg(size.width()).arg(size.height());
        return {};
    }
    // When the picture is stored turned by 90 degrees its stored sides are swapped against the
    // shown ones, so the reader gets no clip or scale and the picture is shaped after reading.
    const bool rotated = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // Fill needs a usable target; with an invalid or empty one the picture is returned at its own
    // size.
    const bool fill = fit == PictureFit::Fill && target.isValid() && !target.isEmpty();
    if (!rotated) {
        if (fill) {
            reader.setClipRect(cropToFill(size, target));
            reader.setScaledSize(target);
        } else if (fit == PictureFit::Fit) {
            const QSize shown = fitWithin(size, target);
            if (shown != size)
                reader.setScaledSize(shown);
        }
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("The picture cannot be read: %1").arg(reader.errorString());
        return {};
    }
    // Shapes whatever the reader did not already deliver at the wanted size.
    if (fill && picture.size() != target)
        picture = picture.copy(cropToFill(picture.size(), target))
                      .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else if (fit == PictureFit::Fit && fitWithin(picture.size(), target) != picture.size())
        picture = picture.scaled(fitWithin(picture.size(), target), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}
