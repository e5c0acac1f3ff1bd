#include "image_cache.h"

#include "app/picture_guard.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace {

constexpr qint64 kCacheBytes = 300LL * 1024 * 1024;

// Providers rarely send caching headers for pictures, so a stored copy would count as stale and be asked
// for again. Every picture is stored as fresh for a long time and with none of the server's orders to
// revalidate; requests prefer the cache, so a stored picture is taken from the disk and others from the
// network. (Forcing AlwaysCache for stored pictures took Qt's cache-only reply instead, which a cover
// scrolled away before its request began cancels with "_q_startOperation was called more than once", and
// read each entry twice.)
class ImageDiskCache : public QNetworkDiskCache {
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        QNetworkCacheMetaData kept(metaData);
        kept.setExpirationDate(QDateTime::currentDateTimeUtc().addYears(10));
        QNetworkCacheMetaData::RawHeaderList headers = kept.rawHeaders();
        headers.removeIf([](const QNetworkCacheMetaData::RawHeader &header) {
            return header.first.compare("Cache-Control", Qt::CaseInsensitive) == 0 ||
                   header.first.compare("Expires", Qt::CaseInsensitive) == 0;
        });
        kept.setRawHeaders(headers);
        return QNetworkDiskCache::prepare(kept);
    }
};

class ImageNetworkAccessManager : public QNetworkAccessManager {
public:
    ImageNetworkAccessManager(PictureLimits limits, QObject *parent)
        : QNetworkAccessManager(parent), m_limits(limits)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        if (op != GetOperation)
            return QNetworkAccessManager::createRequest(op, request, data);
        QNetworkRequest routed(request);
        routed.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        // Qt would store a body while it arrives, whole or not, picture or not.
        routed.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, routed, data);
        guardPictureReply(reply, m_limits);
        return reply;
    }

private:
    PictureLimits m_limits;
};

} // namespace

QString ImageCacheFactory::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    auto *manager = new ImageNetworkAccessManager(m_limits, parent);
    auto *cache = new ImageDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(kCacheBytes);
    manager->setCache(cache);
    return manager;
}
