#pragma once

#include <QString>

// Process-wide values about this installation and device, as the screens show them: version, identity,
// the portal's addresses, the language. Nothing of a provider account: the selected playlist's account is
// a ProviderAccount handed to whoever needs it. Read and written on the UI thread only.
struct AppValues {
    QString appVersion;
    QString dataPath;
    QString deviceId;
    QString macAddress;
    QString deviceKey;
    QString apiUrl;
    QString portalWebUrl;
    QString languageCode;
};

AppValues &appValues();
