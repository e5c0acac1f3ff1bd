#pragma once

#include "app/image_cache.h"

#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QThread>

// What the providers of provider pictures share: a picture manager per asking thread over one disk cache.
// (Not a QThreadStorage: Qt hands a destroyed one's slot to the next, with this one's manager still in it.)
class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    NetworkImageProvider(QString cacheDirectory, PictureLimits limits) : m_cache(std::move(cacheDirectory), limits) {}

    ~NetworkImageProvider() override
    {
        for (const QPointer<QNetworkAccessManager> &manager : std::as_const(m_networks))
            if (manager)
                manager->deleteLater();
    }

protected:
    // The engine may ask from more than one thread; a network manager serves only its own, and goes with it.
    QNetworkAccessManager &network()
    {
        const QMutexLocker lock(&m_mutex);
        QThread *thread = QThread::currentThread();
        QPointer<QNetworkAccessManager> &manager = m_networks[thread];
        if (!manager) {
            manager = m_cache.create(nullptr);
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater, Qt::DirectConnection);
        }
        return *manager;
    }
    const PictureLimits &limits() const { return m_cache.limits(); }

private:
    ImageCacheFactory m_cache;
    QMutex m_mutex;
    QHash<QThread *, QPointer<QNetworkAccessManager>> m_networks;
};
