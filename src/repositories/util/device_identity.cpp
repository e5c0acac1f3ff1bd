#include "repositories/util/device_identity.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"

#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {

// The machine identifier as braced GUID text.
QString machineGuid()
{
#ifdef Q_OS_WIN
    const QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"),
                             QSettings::Registry64Format);
    const QString value = registry.value(QStringLiteral("MachineId")).toString();
    if (!value.isEmpty())
        return value;
#else
    // systemd's machine id: 32 hex digits, the same number a GUID writes in five groups.
    const QByteArray id = QSysInfo::machineUniqueId().trimmed();
    const QUuid uuid = QUuid::fromString(QString::fromLatin1(id));
    if (!uuid.isNull())
        return uuid.toString(QUuid::WithBraces);
    if (id.size() == 32) {
        const QUuid fromHex = QUuid::fromRfc4122(QByteArray::fromHex(id));
        if (!fromHex.isNull())
            return fromHex.toString(QUuid::WithBraces);
    }
#endif
    // No identifier to read: a random one, which the caller stores so it stays the same.
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

} // namespace

QString DeviceIdentity::deriveDeviceId()
{
    QString guid = machineGuid().toUpper();
    guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return QStringLiteral("WINDOWS-") + guid;
}

QCoro::Task<bool> DeviceIdentity::getDeviceId()
{
    AppValues &values = appValues();
    values.macAddress = m_storage.getCoreData(store_keys::macAddress);
    const QString stored = m_storage.getCoreData(store_keys::windowsDeviceId);
    if (!stored.isEmpty()) {
        values.deviceId = stored;
    } else {
        values.deviceId = deriveDeviceId();
        m_storage.saveCoreData(store_keys::windowsDeviceId, values.deviceId);
    }
    co_return true;
}
