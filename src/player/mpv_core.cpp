/*
 * Owns one libmpv handle for its whole life and tells an owner object whether a render context
 * exists. create applies the options in order, then initialises; any failure frees the half-built
 * handle, writes a message to *error and returns null. setOwner and setRenderReady share
 * m_ownerLock, so clearing the owner and posting to it never overlap.
 */
#include "player/mpv_core.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <mpv/client.h>

std::shared_ptr<MpvCore> MpvCore::create(const QList<std::pair<QByteArray, QByteArray>> &options,
                                         QString *error)
{
    mpv_handle *handle = mpv_create();
    if (!handle) {
        *error = QStringLiteral("libmpv could not create an instance");
        return nullptr;
    }
    for (const auto &[name, value] : options) {
        const int rc = mpv_set_option_string(handle, name.constData(), value.constData());
        // The first rejected option stops the loop, so later options are never applied.
        if (rc < 0) {
            *error = QStringLiteral("libmpv rejected the option %1: %2")
                         .arg(QString::fromLatin1(name), QString::fromUtf8(mpv_error_string(rc)));
            mpv_terminate_destroy(handle);
            return nullptr;
        }
    }
    const int rc = mpv_initialize(handle);
    if (rc < 0) {
        *error = QStringLiteral("libmpv did not start: %1").arg(QString::fromUtf8(mpv_error_string(rc)));
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::~MpvCore()
{
    mpv_terminate_destroy(m_handle);
}

void MpvCore::setOwner(QObject *owner)
{
    QMutexLocker lock(&m_ownerLock);
    m_owner = owner;
}

void MpvCore::setRenderReady(bool ready)
{
    // exchange returns the previous value, so a second setRenderReady(true) finds true already and
    // posts nothing.
    if (m_renderReady.exchange(ready) == ready)
        return;
    // Under the lock so that the owner cannot be destroyed while the call is posted.
    QMutexLocker lock(&m_ownerLock);
    if (m_owner)
        QMetaObject::invokeMethod(m_owner, "renderReadyChanged", Qt::QueuedConnection);
}
