/*
 * Wires a QML engine to picture loading: the factory becomes the engine's network access manager
 * factory, and two image providers, each with its own cache folder, are registered under "cover"
 * and "picture".
 */
#include "app/picture_access.h"

#include "app/cover_image_provider.h"
#include "app/image_cache.h"
#include "app/picture_image_provider.h"

#include <QQmlEngine>

void installPictureAccess(QQmlEngine &engine, ImageCacheFactory &factory, const QString &coverDirectory,
                          const QString &pictureDirectory, PictureLimits limits)
{
    engine.setNetworkAccessManagerFactory(&factory);
    // The engine takes ownership of each provider it is given.
    engine.addImageProvider(QStringLiteral("cover"), new CoverImageProvider(coverDirectory, limits));
    engine.addImageProvider(QStringLiteral("picture"), new PictureImageProvider(pictureDirectory, limits));
}

void installPictureAccess(QQmlEngine &engine, ImageCacheFactory &factory)
{
    // The short form uses each provider's default folder and the factory's own limits.
    installPictureAccess(engine, factory, CoverImageProvider::defaultDirectory(),
                         ImageCacheFactory::defaultDirectory(), factory.limits());
}
