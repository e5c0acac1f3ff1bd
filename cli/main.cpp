/*
 * Entry point of mirelo-cli. It takes the first argument as the command name, passes the remaining
 * arguments to that command's run function and returns its exit code. It also defines the shared
 * cli helpers that write messages to standard error and output to standard output.
 */
#include "catalogue_command.h"
#include "cli_command.h"
#include "device_command.h"
#include "guide_command.h"
#include "m3u_command.h"
#include "portal_command.h"
#include "store_command.h"
#include "shared/utils/single_heap.h"

#include <QCoreApplication>

#include <cstdio>

namespace cli {

int usage(const char *line)
{
    std::fprintf(stderr, "usage: %s\n", line);
    return kUsage;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "mirelo-cli: %s\n", message.toUtf8().constData());
    return kFailed;
}

void print(const QString &text)
{
    // The newline is added here, so callers pass text without one.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace cli

int main(int argc, char *argv[])
{
    useOneMallocArena();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
    // arguments() starts with the program path, which mid(1) drops; takeFirst then leaves only the
    // command's own arguments.
    QStringList args = app.arguments().mid(1);
    // With no arguments, command is a null string that matches no name and falls through to the
    // usage below.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("store"))
        return runStoreCommand(args);
    if (command == QLatin1String("m3u"))
        return runM3uCommand(args);
    if (command == QLatin1String("catalogue"))
        return runCatalogueCommand(args);
    if (command == QLatin1String("portal"))
        return runPortalCommand(args);
    if (command == QLatin1String("device-id"))
        return runDeviceCommand(args);
    if (command == QLatin1String("guide"))
        return runGuideCommand(args);
    // An unknown or missing command prints the form of every command and returns kUsage.
    return cli::usage("mirelo-cli store dump FILE | store get DIR NAME KEY | store set DIR NAME KEY VALUE|-\n"
                      "       mirelo-cli m3u parse FILE [--summary]\n"
                      "       mirelo-cli catalogue SERVER USER   (password on standard input)\n"
                      "       mirelo-cli portal encode TEXT|- | portal decode TEXT|-\n"
                      "       mirelo-cli device-id\n"
                      "       mirelo-cli guide import SOURCE|- --channels PLAYLIST.m3u [--shift HOURS] [--database FILE] "
                      "[--all] [--json]");
}
