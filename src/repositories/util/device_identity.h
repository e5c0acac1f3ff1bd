#pragma once

#include <QCoroTask>
#include <QString>

class StorageRepository;

// This device's identity as the portal knows it: the derived device id and the stored MAC address.
class DeviceIdentity {
public:
    explicit DeviceIdentity(StorageRepository &storage) : m_storage(storage) {}

    // Sets deviceId (kept under "windows-device-id" once derived) and macAddress. Always gives true.
    QCoro::Task<bool> getDeviceId();
    // "WINDOWS-" and the machine identifier without braces, upper-case 8-4-4-4-12 like the Windows one.
    static QString deriveDeviceId();

private:
    StorageRepository &m_storage;
};
