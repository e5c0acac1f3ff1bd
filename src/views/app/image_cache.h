#pragma once

#include "app/picture_limits.h"

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network access of every picture the screens load (logos, covers): each reply held to the picture
// limits, and a disk cache in the user's cache folder read first, so that a catalogue's pictures download
// once. Nothing enters the cache by itself: PictureResponse stores a picture once it has decoded it.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit ImageCacheFactory(QString directory = defaultDirectory(), PictureLimits limits = {})
        : m_directory(std::move(directory)), m_limits(limits)
    {
    }

    QNetworkAccessManager *create(QObject *parent) override;
    const PictureLimits &limits() const { return m_limits; }
    static QString defaultDirectory();

private:
    QString m_directory;
    PictureLimits m_limits;
};
