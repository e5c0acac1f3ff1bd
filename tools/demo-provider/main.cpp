/*
 * Parses the options, binds the demo server, prints its address and serves until the server is
 * stopped.
 */
#include "demo_options.h"
#include "demo_server.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::puts(DemoOptions::usage());
        return 0;
    }
    QString error;
    const auto options = DemoOptions::parse(args, &error);
    // The exit code is 2 for bad options, 1 when nothing can be bound, and 0 otherwise.
    if (!options) {
        std::fprintf(stderr, "mirelo-demo-provider: %s\n%s\n", error.toUtf8().constData(),
                     DemoOptions::usage());
        return 2;
    }
    DemoServer server(*options);
    const int port = server.bind();
    if (port <= 0) {
        std::fprintf(stderr, "mirelo-demo-provider: cannot listen on %s:%d\n",
                     options->host.toUtf8().constData(), options->port);
        return 1;
    }
    // Printing the port that bind returned and flushing at once lets a process reading stdout
    // learn the address straight away.
    std::printf("http://%s:%d\n", options->host.toUtf8().constData(), port);
    std::fflush(stdout);
    if (options->parentWatch) {
        // Reading stdin to EOF detects that the parent has closed its end; stop() then makes run()
        // return, and server stays alive in main until then.
        std::thread([&server] {
            while (std::fgetc(stdin) != EOF) {
            }
            server.stop();
        }).detach();
    }
    server.run();
    return 0;
}
