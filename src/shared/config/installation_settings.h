#pragma once

#include <QString>
#include <QStringList>

// Settings of an installation, from the INI file "mirelo.conf": the file named by $MIRELO_CONFIG, or
// "mirelo/mirelo.conf" in the XDG configuration folders. Anything missing takes the shipped default.
struct InstallationSettings {
    QStringList portalApiBases; // three distinct bases, tried in this order
    QString portalWebUrl;       // ends in "/"
    QString trailerBaseUrl;
    QString defaultLockCode;
    QString sourceFile; // the file read, "" when the defaults apply

    static InstallationSettings load();
    static InstallationSettings loadFile(const QString &path);
    static InstallationSettings defaults();
    static QString locateFile();
};
