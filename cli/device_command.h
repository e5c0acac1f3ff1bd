#pragma once

#include <QStringList>

// mirelo-cli device-id: the device identifier this machine presents to the device portal.
int runDeviceCommand(const QStringList &args);
