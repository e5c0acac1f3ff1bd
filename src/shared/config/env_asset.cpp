/*
 * Parses a "KEY=value" text file into a hash and reads the version entry from it. Failure to open,
 * or a file of only whitespace, returns nullopt with the reason written to `error`.
 */
#include "shared/config/env_asset.h"

#include <QFile>

namespace env_asset {

std::optional<QHash<QString, QString>> load(const QString &path, QString *error)
{
    QFile file(path);
    // `error` is written without a check on both failure paths, so callers pass a valid pointer.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the environment asset %1 is missing or unreadable").arg(path);
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty()) {
        *error = QStringLiteral("the environment asset %1 is empty").arg(path);
        return std::nullopt;
    }
    QHash<QString, QString> entries;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Blank lines, "#" lines and lines with no key before "=" (eq of 0 or -1) are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // One matching pair of quotes is stripped: "abc" gives abc, while "abc' stays as it is.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        // A key repeated later in the file overwrites the earlier value.
        entries.insert(line.left(eq).trimmed(), value);
    }
    return entries;
}

QString appVersion(const QHash<QString, QString> &entries)
{
    return entries.value(QStringLiteral("APP_VERSION"), QStringLiteral("null"));
}

} // namespace env_asset
