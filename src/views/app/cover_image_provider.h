#pragma once

#include "app/network_image_provider.h"

// The cover cards' pictures, as "image://cover/<radius>/<percent-encoded address>": fetched through a disk
// cache of their own, decoded straight at the size asked for (cropped to fill it, as the card shows them)
// and with the top corners rounded to the radius, in pixels of the picture. Rounding here costs nothing
// when drawing; a mask over each card would be an extra layer per card.
class CoverImageProvider : public NetworkImageProvider {
public:
    explicit CoverImageProvider(QString cacheDirectory = defaultDirectory(), PictureLimits limits = {})
        : NetworkImageProvider(std::move(cacheDirectory), limits)
    {
    }

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
    static QString defaultDirectory();
};
