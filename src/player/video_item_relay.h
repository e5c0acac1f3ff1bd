#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

// Lets the render thread and libmpv's threads post calls to a video item that may be destroyed at any
// moment on the GUI thread: the item detaches itself under the lock before it goes.
class VideoItemRelay {
public:
    explicit VideoItemRelay(QObject *item) : m_item(item) {}

    void detach()
    {
        QMutexLocker lock(&m_lock);
        m_item = nullptr;
    }

    // Posts a queued call of the item's invokable `method` if the item is still there.
    void post(const char *method)
    {
        QMutexLocker lock(&m_lock);
        if (m_item)
            QMetaObject::invokeMethod(m_item, method, Qt::QueuedConnection);
    }

private:
    QMutex m_lock;
    QObject *m_item;
};
