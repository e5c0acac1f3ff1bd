/*
 * Puts both MPRIS adaptors on one object, registers it at the standard path on the session bus and
 * claims the well-known name. If another process holds that name, it falls back to one with the
 * process id appended. Any failure leaves m_registered false and undoes the object registration,
 * so the destructor only releases what was taken.
 */
#include "platform/mpris_service.h"

#include "platform/mpris_player_adaptor.h"
#include "platform/mpris_root_adaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMpris, "mirelo.platform.mpris")

namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
}

MprisService::MprisService(std::function<void()> raise, QObject *parent) : QObject(parent)
{
    // The adaptors are children of this object, created before registration so their interfaces
    // are exported with it.
    new MprisRootAdaptor(this, std::move(raise));
    new MprisPlayerAdaptor(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcMpris, "no session bus: media keys are not available");
        return;
    }
    if (!bus.registerObject(kObjectPath, this)) {
        qCWarning(lcMpris, "cannot register %s: %s", qPrintable(kObjectPath),
                  qPrintable(bus.lastError().message()));
        return;
    }
    // A second instance on this bus (another data folder) takes the name with its own suffix.
    m_serviceName = QLatin1String(kServiceName);
    if (!bus.registerService(m_serviceName)) {
        // Process 4321, for example, asks for org.mpris.MediaPlayer2.mirelo.instance4321.
        m_serviceName += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(m_serviceName)) {
            qCWarning(lcMpris, "cannot take %s: %s", qPrintable(m_serviceName),
                      qPrintable(bus.lastError().message()));
            bus.unregisterObject(kObjectPath);
            return;
        }
    }
    m_registered = true;
}

MprisService::~MprisService()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_serviceName);
    bus.unregisterObject(kObjectPath);
}
