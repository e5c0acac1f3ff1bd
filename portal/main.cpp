/*
 * Parses the portal program's command line and runs one of four commands: serving the portal,
 * adding a playlist to a device, showing a device's MAC address and key, or copying a SQLite
 * database into PostgreSQL. main takes the first argument as the command and hands the rest to it.
 * Each command checks its options with options(), opens the database through openDatabase(), and
 * reports problems through fail() (exit 1) or usage() (exit 2). The admin commands run inside
 * guarded(), which turns a DatabaseUnavailable exception into an ordinary failure.
 */
#include "client_address.h"
#include "portal_database.h"
#include "portal_server.h"
#include "postgres_database.h"
#include "sqlite_snapshot.h"
#include "word_tables.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

// mirelo-portal: the reference device portal and its admin commands.
namespace {

constexpr const char *kUsage =
    "usage: mirelo-portal serve --db DB [--listen HOST:PORT] [--languages DIR]\n"
    "                     [--trusted-proxy ADDR] [--db-connections N]\n"
    "       mirelo-portal add-playlist --db DB --device-id ID --name NAME --url URL|-\n"
    "                     [--type general|xc] [--username USER --password -]\n"
    "                     (\"-\" reads the value from standard input: first the address, then the password)\n"
    "       mirelo-portal show --db DB --device-id ID\n"
    "       mirelo-portal migrate --from FILE --to postgresql://USER@HOST:PORT/NAME\n"
    "DB is a SQLite file (created when missing) or a PostgreSQL connection string postgresql://...\n"
    "without a password: libpq reads it from PGPASSFILE (~/.pgpass) or PGPASSWORD.\n"
    "--trusted-proxy: take the client address from X-Forwarded-For on requests from ADDR only.\n";

// Exit code 2 marks a misuse of the command line, apart from the 1 that fail() returns for a step
// that failed.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "mirelo-portal: %s\n", message.toUtf8().constData());
    return 1;
}

void print(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

// "--name value" pairs; nothing when an option lacks its value, is unknown or repeats.
std::optional<QHash<QString, QString>> options(const QStringList &args, const QStringList &known)
{
    QHash<QString, QString> values;
    // Arguments are taken in pairs, so an odd count leaves the last name without a value and
    // fails. For example, "--db a --db b" fails on the second --db as a repeat.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &name = args.at(i);
        if (!name.startsWith(QLatin1String("--")) || !known.contains(name.mid(2)) || i + 1 >= args.size() ||
            values.contains(name.mid(2))) {
            std::fprintf(stderr, "mirelo-portal: unexpected argument %s\n", name.toUtf8().constData());
            return std::nullopt;
        }
        // Keys are stored without their leading dashes, so callers look up "db", not "--db".
        values.insert(name.mid(2), args.at(i + 1));
    }
    return values;
}

// The number of database connections for serve unless --db-connections is given; the admin
// commands ask for one.
constexpr int kDefaultConnections = 8;

// On failure returns null and sets *exitCode: 2 with the usage text when --db is missing or empty,
// 1 with the database's error when it cannot be opened. *exitCode is meaningful only when the
// pointer is null.
std::unique_ptr<PortalDatabase> openDatabase(const QHash<QString, QString> &values, int *exitCode,
                                             int connections = kDefaultConnections)
{
    if (values.value(QStringLiteral("db")).isEmpty()) {
        *exitCode = usage();
        return nullptr;
    }
    QString error;
    auto database = openPortalDatabase(values.value(QStringLiteral("db")), connections, &error);
    if (!database)
        *exitCode = fail(error);
    return database;
}

int serve(const QStringList &args)
{
    const auto values =
        options(args, {QStringLiteral("db"), QStringLiteral("listen"), QStringLiteral("languages"),
                       QStringLiteral("trusted-proxy"), QStringLiteral("db-connections")});
    if (!values)
        return usage();
    ServeOptions serveOptions;
    serveOptions.trustedProxy = values->value(QStringLiteral("trusted-proxy"));
    // A --trusted-proxy that canonicalAddress turns into an empty result is taken as no IP address
    // and refused.
    if (values->contains(QStringLiteral("trusted-proxy")) &&
        canonicalAddress(serveOptions.trustedProxy.toStdString()).empty())
        return fail(QStringLiteral("--trusted-proxy wants an IP address, for example 127.0.0.1"));
    bool connectionsOk = true;
    // A missing option falls back to the default written as text, so toInt still succeeds. "8x"
    // fails, and so does anything outside 1 to 256.
    const int connections =
        values->value(QStringLiteral("db-connections"), QString::number(kDefaultConnections))
            .toInt(&connectionsOk);
    if (!connectionsOk || connections < 1 || connections > 256)
        return fail(QStringLiteral("--db-connections wants a number from 1 to 256"));
    const QString listen = values->value(QStringLiteral("listen"), QStringLiteral("127.0.0.1:8470"));
    // The last colon splits host from port, so an IPv6 host keeps its own colons: "[::1]:8470"
    // gives host "[::1]" and port 8470. colon is -1 when there is no colon and 0 when the host is
    // empty; both are refused.
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = listen.mid(colon + 1).toInt(&portOk);
    if (colon <= 0 || !portOk || port < 0 || port > 65535)
        return fail(
            QStringLiteral("--listen wants HOST:PORT, for example 127.0.0.1:8470 (port 0: any free port)"));

    // Starts from the built-in tables, then loads the directory given by --languages into them; a
    // load error stops the start before the database is opened.
    WordTables words = WordTables::builtIn();
    if (values->contains(QStringLiteral("languages"))) {
        QString error;
        if (!words.loadDirectory(values->value(QStringLiteral("languages")), &error))
            return fail(error);
    }
    int exitCode = 0;
    const auto database = openDatabase(*values, &exitCode, connections);
    if (!database)
        return exitCode;
    serveOptions.host = listen.left(colon);
    serveOptions.port = port;
    return servePortal(serveOptions, *database, words);
}

// Stores one playlist for a device and prints the new playlist's id; the device row comes from
// deviceFor.
int addPlaylist(const QStringList &args)
{
    const auto values = options(args, {QStringLiteral("db"), QStringLiteral("device-id"),
                                       QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("type"),
                                       QStringLiteral("username"), QStringLiteral("password")});
    if (!values)
        return usage();
    // The fields are id, name, address, user name, password and kind. The id is 0 until saved, and
    // the password is filled in only from standard input below.
    PlaylistRecord record{0,
                          values->value(QStringLiteral("name")),
                          values->value(QStringLiteral("url")),
                          values->value(QStringLiteral("username")),
                          {},
                          values->value(QStringLiteral("type"), QStringLiteral("general"))};
    const QString deviceId = values->value(QStringLiteral("device-id"));
    if (deviceId.isEmpty() || record.name.isEmpty() || record.url.isEmpty())
        return usage();
    if (record.type != QLatin1String("general") && record.type != QLatin1String("xc"))
        return fail(QStringLiteral("--type is general or xc"));
    // A password in the arguments, or an address that carries one, would be visible to every user of the
    // machine: both can come from standard input, one line each.
    QTextStream input(stdin);
    // The address is read before the password, so with both given as "-", standard input holds the
    // address on its first line and the password on its second. The address is trimmed; the
    // password is kept exactly as typed.
    if (record.url == QLatin1String("-")) {
        record.url = input.readLine().trimmed();
        if (record.url.isEmpty())
            return fail(QStringLiteral("--url -: no address on standard input"));
    }
    if (values->contains(QStringLiteral("password"))) {
        if (values->value(QStringLiteral("password")) != QLatin1String("-"))
            return fail(QStringLiteral("give --password - and write the password to standard input"));
        // At the end of input readLine gives an empty string, which the xc check below refuses.
        record.password = input.readLine();
    }
    if (record.type == QLatin1String("xc") && (record.username.isEmpty() || record.password.isEmpty()))
        return fail(QStringLiteral("a provider account (--type xc) needs --username and --password -"));

    int exitCode = 0;
    const auto database = openDatabase(*values, &exitCode, 1);
    if (!database)
        return exitCode;
    QString error;
    const auto device = database->deviceFor(deviceId, &error);
    if (!device)
        return fail(QStringLiteral("cannot register the device: %1").arg(error));
    // The list itself goes to addPlaylists, and its first entry's id is printed after the call.
    QList<PlaylistRecord> records{record};
    if (!database->addPlaylists(device->rowId, records))
        return fail(QStringLiteral("cannot save the playlist"));
    print(QString::number(records.first().id));
    return 0;
}

// Prints the device's MAC address and device key as key=value lines; the sign-in page asks for
// exactly these two values.
int show(const QStringList &args)
{
    const auto values = options(args, {QStringLiteral("db"), QStringLiteral("device-id")});
    if (!values || values->value(QStringLiteral("device-id")).isEmpty())
        return usage();
    int exitCode = 0;
    const auto database = openDatabase(*values, &exitCode, 1);
    if (!database)
        return exitCode;
    const auto device = database->findDevice(values->value(QStringLiteral("device-id")));
    if (!device)
        return fail(
            QStringLiteral("no device %1 is registered").arg(values->value(QStringLiteral("device-id"))));
    print(QStringLiteral("mac_address=") + device->macAddress);
    print(QStringLiteral("device_key=") + device->deviceKey);
    return 0;
}

// The target is checked to be a PostgreSQL string before the SQLite file is read, and the whole
// snapshot is read before the target is opened.
int migrate(const QStringList &args)
{
    const auto values = options(args, {QStringLiteral("from"), QStringLiteral("to")});
    if (!values || values->value(QStringLiteral("from")).isEmpty() ||
        values->value(QStringLiteral("to")).isEmpty())
        return usage();
    const QString target = values->value(QStringLiteral("to"));
    if (!isPostgresLocation(target))
        return fail(QStringLiteral("--to wants a PostgreSQL connection string, postgresql://..."));
    PortalSnapshot snapshot;
    QString error;
    if (!readSqliteSnapshot(values->value(QStringLiteral("from")), &snapshot, &error))
        return fail(error);
    PostgresDatabase database;
    // When open fails, import is never reached; whichever step fails leaves its text in error.
    if (!database.open(target, 1, &error) || !database.import(snapshot, &error))
        return fail(QStringLiteral("nothing was copied: %1").arg(error));
    print(QStringLiteral("copied %1 devices and %2 playlists; the next playlist id is %3")
              .arg(snapshot.devices.size())
              .arg(snapshot.playlists.size())
              .arg(snapshot.nextPlaylistId));
    return 0;
}

// A database that went away while an admin command ran.
template <typename Command> int guarded(Command command, const QStringList &args)
{
    // Only DatabaseUnavailable is caught: its text, trimmed, becomes a failure with exit code 1.
    // Other exceptions pass through.
    try {
        return command(args);
    } catch (const DatabaseUnavailable &unavailable) {
        return fail(QString::fromUtf8(unavailable.what()).trimmed());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name, and takeFirst leaves only the command's options in
    // args.
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("serve"))
        return serve(args);
    if (command == QLatin1String("add-playlist"))
        return guarded(addPlaylist, args);
    if (command == QLatin1String("show"))
        return guarded(show, args);
    if (command == QLatin1String("migrate"))
        return guarded(migrate, args);
    // Help goes to standard output with exit 0. Any other or missing command prints the text to
    // standard error with exit 2.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return usage();
}
