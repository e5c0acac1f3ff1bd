#pragma once

#include "app/image_cache.h"

#include <QNetworkAccessManager>
#include <QQuickAsyncImageProvider>
#include <QThreadStorage>

// The cover cards' pictures, as "image://cover/<radius>/<percent-encoded address>": fetched through a disk
// cache of their own, decoded straight at the size asked for (cropped to fill it, as the card shows them)
// and with the top corners rounded to the radius, in pixels of the picture. Rounding here costs nothing
// when drawing; a mask over each card would be an extra layer per card.
class CoverImageProvider : public QQuickAsyncImageProvider {
public:
    explicit CoverImageProvider(QString cacheDirectory = defaultDirectory());

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
    static QString defaultDirectory();

private:
    ImageCacheFactory m_cache;
    // The engine may ask from more than one thread; a network manager serves only its own.
    QThreadStorage<QNetworkAccessManager *> m_networks;
};
