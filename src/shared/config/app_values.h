#pragma once

#include <QString>

// Process-wide values through which start-up, the portal client, playlist selection, the content
// loaders and the players hand over identity and provider data. Read and written on the UI thread only.
struct AppValues {
    QString appVersion;
    QString dataPath;
    QString deviceId;
    QString macAddress;
    QString deviceKey;
    QString apiUrl;
    QString portalWebUrl;
    QString serverUrl;
    QString xtreamUsername;
    QString xtreamPassword;
    QString playerApiUrl;
    QString streamFormat = QStringLiteral("ts");
    bool isM3u = false;
    qint64 serverTimeOffset = 0; // seconds
    QString languageCode;
};

AppValues &appValues();
