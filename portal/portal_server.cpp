#include "portal_server.h"

#include "mylist_page.h"
#include "mylist_sessions.h"
#include "portal_api.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

constexpr size_t kMaxRequestBytes = 1024 * 1024;

void answer(httplib::Response &response, const PortalApi::Answer &result)
{
    response.status = result.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(result.body.toStdString(), "application/json");
}

} // namespace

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
    httplib::Server server;
    server.set_payload_max_length(kMaxRequestBytes);
    server.set_read_timeout(std::chrono::seconds(10));
    server.set_write_timeout(std::chrono::seconds(10));
    server.set_keep_alive_timeout(2);

    server.Post("/api/playlist_info", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.playlistInfo(QByteArray::fromStdString(request.body)));
    });
    server.Post("/api/update_playlist", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.updatePlaylist(QByteArray::fromStdString(request.body)));
    });
    server.Post("/api/changeParentPin", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.changeParentPin(QByteArray::fromStdString(request.body)));
    });
    registerMylistPage(server, database, sessions);
    server.set_error_handler([](const httplib::Request &request, httplib::Response &response) {
        if (request.path.rfind("/api/", 0) == 0 && response.body.empty())
            answer(response, PortalApi::error(response.status, QStringLiteral("no such request")));
    });
    server.set_exception_handler(
        [](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
            answer(response, PortalApi::error(500, QStringLiteral("internal error")));
        });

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
