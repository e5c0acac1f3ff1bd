#pragma once

#include "app/network_image_provider.h"

// Any other picture a provider names (channel logos, the detail page's cover, episode pictures), as
// "image://picture/<percent-encoded address>": shown within the size asked for, in its own proportions.
class PictureImageProvider : public NetworkImageProvider {
public:
    explicit PictureImageProvider(QString cacheDirectory = ImageCacheFactory::defaultDirectory(),
                                  PictureLimits limits = {})
        : NetworkImageProvider(std::move(cacheDirectory), limits)
    {
    }

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
