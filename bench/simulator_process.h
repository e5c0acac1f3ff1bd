#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// `variable` when set, else `fallback` next to the benchmark.
inline QString locate(const char *variable, const QString &fallback)
{
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(fallback) : set;
}

// Starts the provider simulator with its media on any free port; gives its base address, empty when it
// did not start.
inline QString startSimulator(QProcess &provider, const QStringList &options = {})
{
    provider.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    provider.start(
        locate("MIRELO_BIN_DIR", QStringLiteral("../bin")) + QStringLiteral("/mirelo-demo-provider"),
        QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                    QStringLiteral("--media"), locate("MIRELO_MEDIA_DIR", QStringLiteral("../media"))} +
            options);
    if (!provider.waitForStarted(10000) || !provider.waitForReadyRead(20000))
        return {};
    return QString::fromUtf8(provider.readLine()).trimmed();
}
