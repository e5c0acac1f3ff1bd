#pragma once

#include "app/picture_limits.h"

#include <QString>

class QQmlEngine;
class ImageCacheFactory;

// Gives `engine` its picture access: the guarded network manager for anything QML fetches itself, and the
// "cover" and "picture" providers through which every provider picture reaches the screens. `factory` must
// outlive the engine. The folders are those of the user's cache unless given.
void installPictureAccess(QQmlEngine &engine, ImageCacheFactory &factory, const QString &coverDirectory,
                          const QString &pictureDirectory, PictureLimits limits = {});
void installPictureAccess(QQmlEngine &engine, ImageCacheFactory &factory);
