#pragma once

#include <QImage>
#include <QSize>
#include <QString>

enum class PictureFit {
    Fill, // exactly the target size, cropped to its proportions (the cover cards)
    Fit   // within the target, own proportions, never enlarged (what an Image with a sourceSize shows)
};

// Decodes `bytes` at `target` (its own size when not valid), refusing a picture that declares no size or
// more than `maxPixels` before any pixel is decoded. On failure returns a null image and sets `error`.
QImage decodePicture(const QByteArray &bytes, QSize target, PictureFit fit, qint64 maxPixels, QString *error);
