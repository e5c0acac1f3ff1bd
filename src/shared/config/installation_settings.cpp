/*
 * Builds the installation settings from the shipped defaults. Each field is overlaid with a
 * non-empty value from an INI file, found through an environment variable or the standard
 * configuration folders. The portal base list is trimmed and de-duplicated, and the web address
 * gets a trailing slash.
 */
#include "shared/config/installation_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString withTrailingSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    return url;
}

} // namespace

InstallationSettings InstallationSettings::defaults()
{
    // A portal on this machine, so that a fresh build with the demo servers works without set-up.
    return InstallationSettings{
        .portalApiBases = {QStringLiteral("http://127.0.0.1:8470/api"), QStringLiteral("http://localhost:8470/api"),
                           QStringLiteral("http://127.0.0.1:8471/api")},
        .portalWebUrl = QStringLiteral("http://127.0.0.1:8470/"),
        .trailerBaseUrl = QStringLiteral("https://www.youtube.com/watch?v="),
        .defaultLockCode = QStringLiteral("2749"),
        .sourceFile = {},
    };
}

QString InstallationSettings::locateFile()
{
    const QString fromEnvironment = qEnvironmentVariable("MIRELO_CONFIG");
    // A set variable wins outright, even when its file does not exist; loadFile then falls back to
    // the defaults.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("mirelo/mirelo.conf"));
}

InstallationSettings InstallationSettings::load()
{
    const QString path = locateFile();
    // An empty path means no file was found, and sourceFile stays empty.
    return path.isEmpty() ? defaults() : loadFile(path);
}

InstallationSettings InstallationSettings::loadFile(const QString &path)
{
    InstallationSettings settings = defaults();
    // An unreadable file also yields the defaults, with sourceFile left empty.
    if (!QFileInfo(path).isReadable())
        return settings;
    settings.sourceFile = path;
    QSettings ini(path, QSettings::IniFormat);

    // QSettings reads an unquoted comma list as a list already.
    const QVariant bases = ini.value(QStringLiteral("portal/apiBases"));
    // A single string is split on commas, so "a, b,a" gives ["a", " b", "a"] before cleaning.
    QStringList list = bases.typeId() == QMetaType::QStringList ? bases.toStringList()
                                                                : bases.toString().split(QLatin1Char(','));
    QStringList cleaned;
    // Trimming and dropping blanks and repeats turns that into ["a", "b"], in first-seen order.
    for (const QString &base : list) {
        const QString trimmed = base.trimmed();
        if (!trimmed.isEmpty() && !cleaned.contains(trimmed))
            cleaned.append(trimmed);
    }
    // A key that cleans to nothing keeps the default bases rather than an empty list.
    if (!cleaned.isEmpty())
        settings.portalApiBases = cleaned;

    const QString webUrl = ini.value(QStringLiteral("portal/webUrl")).toString().trimmed();
    if (!webUrl.isEmpty())
        settings.portalWebUrl = withTrailingSlash(webUrl);
    const QString trailer = ini.value(QStringLiteral("trailer/baseUrl")).toString().trimmed();
    if (!trailer.isEmpty())
        settings.trailerBaseUrl = trailer;
    const QString lockCode = ini.value(QStringLiteral("parental/defaultLockCode")).toString().trimmed();
    if (!lockCode.isEmpty())
        settings.defaultLockCode = lockCode;
    return settings;
}
