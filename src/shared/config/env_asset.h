#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The environment asset bundled with the program: one "KEY=value" per line.
namespace env_asset {

inline const QString kBundledPath = QStringLiteral(":/assets/.env");

// nullopt (and `error` set) when the asset is missing, unreadable or empty.
std::optional<QHash<QString, QString>> load(const QString &path, QString *error);

// APP_VERSION, or "null" when the asset does not name one.
QString appVersion(const QHash<QString, QString> &entries);

} // namespace env_asset
