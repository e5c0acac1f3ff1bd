#include "portal_server.h"

#include "guarded_server.h"
#include "mylist_page.h"
#include "mylist_sessions.h"
#include "portal_api.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

void answer(httplib::Response &response, const PortalApi::Answer &result)
{
    response.status = result.status;
    response.set_header("Cache-Control", "no-store");
    if (result.retryAfter.count() > 0)
        response.set_header("Retry-After", std::to_string(result.retryAfter.count()));
    response.set_content(result.body.toStdString(), "application/json");
}

// What an answer the server gave by itself says.
QString errorText(int status)
{
    switch (status) {
    case 404:
        return QStringLiteral("no such request");
    case 408:
        return QStringLiteral("the request did not arrive in time");
    case 411:
        return QStringLiteral("the request needs a Content-Length");
    case 413:
        return QStringLiteral("the request is too large");
    case 415:
        return QStringLiteral("the request body must not be compressed");
    default:
        return QStringLiteral("the request cannot be read");
    }
}

} // namespace

void registerPortalRoutes(GuardedServer &server, PortalApi &api, PortalDatabase &database,
                          MylistSessions &sessions)
{
    server.Post("/api/playlist_info", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.playlistInfo(QByteArray::fromStdString(request.body),
                                          QString::fromStdString(request.remote_addr)));
    });
    server.Post("/api/update_playlist", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.updatePlaylist(QByteArray::fromStdString(request.body)));
    });
    server.Post("/api/changeParentPin", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.changeParentPin(QByteArray::fromStdString(request.body)));
    });
    registerMylistPage(server, database, sessions);
    server.setErrorPage([](const httplib::Request &request, httplib::Response &response) {
        if (!response.body.empty())
            return;
        if (request.path.rfind("/api/", 0) == 0)
            answer(response, PortalApi::error(response.status, errorText(response.status)));
        else
            response.set_content(errorText(response.status).toStdString() + "\n",
                                 "text/plain; charset=utf-8");
    });
    server.set_exception_handler(
        [](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
            answer(response, PortalApi::error(500, QStringLiteral("internal error")));
        });
}

int servePortal(const QString &host, int port, PortalDatabase &database, const WordTables &words)
{
    // Only the waiting thread below receives SIGINT and SIGTERM; the server's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PortalApi api(database, words);
    MylistSessions sessions;
    GuardedServer server{GuardedServer::Limits{}};
    server.set_keep_alive_timeout(2);

    registerPortalRoutes(server, api, database, sessions);

    const std::string hostName = host.toStdString();
    const int bound =
        port == 0 ? server.bind_to_any_port(hostName) : (server.bind_to_port(hostName, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "mirelo-portal: cannot listen on %s:%d\n", hostName.c_str(), port);
        return 1;
    }

    std::thread stopper([&server, stopSignals]() {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::printf("mirelo-portal listening on http://%s:%d/\n", hostName.c_str(), bound);
    std::fflush(stdout);
    const bool ok = server.listen_after_bind();
    if (stopper.joinable()) {
        // listen ended by itself (an error): wake the waiting thread.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}
