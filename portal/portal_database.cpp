/*
 * Draws the random identity a new device is registered with and opens the storage named by a
 * location: a PostgreSQL connection string gives a pooled server database, anything else a SQLite
 * file.
 */
#include "portal_database.h"

#include "postgres_database.h"
#include "sqlite_database.h"

#include <QRandomGenerator>

QString PortalDatabase::newMacAddress()
{
    auto *random = QRandomGenerator::system();
    QByteArray bytes(6, '\0');
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    // Locally administered, unicast.
    bytes[0] = char((quint8(bytes[0]) & 0xfc) | 0x02);
    // toHex(':') writes lower-case hex pairs joined by colons, e.g. "0a:1b:2c:3d:4e:5f", the form
    // DeviceRecord keeps.
    return QString::fromLatin1(bytes.toHex(':'));
}

QString PortalDatabase::newDeviceKey()
{
    // bounded(1000000) draws 0 to 999999, and the width 6 with '0' padding keeps every key at six
    // digits, e.g. 4217 gives "004217".
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

bool isPostgresLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<PortalDatabase> openPortalDatabase(const QString &location, int connections, QString *error)
{
    if (isPostgresLocation(location)) {
        auto database = std::make_unique<PostgresDatabase>();
        if (!database->open(location, connections, error))
            return nullptr;
        return database;
    }
    auto database = std::make_unique<SqliteDatabase>();
    if (!database->open(location, error))
        return nullptr;
    return database;
}
