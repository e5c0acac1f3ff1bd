/*
 * Connects the device API and the "mylist" page to the guarded HTTP server and runs it until a
 * stop signal. Each route hands the raw body to PortalApi and turns its Answer into an HTTP
 * response. The error page and the exception handler fill in what the server answers by itself:
 * JSON for /api paths, plain text elsewhere. servePortal blocks the stop signals before any server
 * thread exists, binds, then listens while one thread waits for the signal to stop it.
 */
#include "portal_server.h"

#include "client_address.h"
#include "guarded_server.h"
#include "mylist_page.h"
#include "mylist_sessions.h"
#include "portal_api.h"
#include "portal_database.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <pthread.h>
#include <thread>

namespace {

// Every answer is marked no-store; Retry-After is sent only when the answer asks for a positive
// wait, e.g. the 2 seconds of the 503 below.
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
    // Statuses without their own text, such as 400, fall to the generic message.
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
                          MylistSessions &sessions, const ClientAddress &clients)
{
    server.Post("/api/playlist_info",
                [&api, &clients](const httplib::Request &request, httplib::Response &response) {
                    // The address from clients.of is what playlistInfo limits new-device
                    // registrations by.
                    answer(response, api.playlistInfo(QByteArray::fromStdString(request.body),
                                                      QString::fromStdString(clients.of(request))));
                });
    server.Post("/api/update_playlist", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.updatePlaylist(QByteArray::fromStdString(request.body)));
    });
    server.Post("/api/changeParentPin", [&api](const httplib::Request &request, httplib::Response &response) {
        answer(response, api.changeParentPin(QByteArray::fromStdString(request.body)));
    });
    registerMylistPage(server, database, sessions, clients);
    server.setErrorPage([](const httplib::Request &request, httplib::Response &response) {
        // A body already written by a handler is kept; only empty answers get the default text.
        if (!response.body.empty())
            return;
        // rfind with position 0 tests whether the path starts with "/api/", so device clients
        // always get the {"error": text} shape.
        if (request.path.rfind("/api/", 0) == 0)
            answer(response, PortalApi::error(response.status, errorText(response.status)));
        else
            response.set_content(errorText(response.status).toStdString() + "\n",
                                 "text/plain; charset=utf-8");
    });
    server.set_exception_handler([](const httplib::Request &request, httplib::Response &response,
                                    std::exception_ptr failure) {
        // Headers a handler set before it threw are dropped so they do not reach the error answer.
        response.headers.clear();
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseUnavailable &) {
            // Whatever the request began was rolled back with its connection; trying again is safe.
            PortalApi::Answer unavailable =
                PortalApi::error(503, QStringLiteral("the portal is unavailable just now; please try again"));
            unavailable.retryAfter = std::chrono::seconds(2);
            if (request.path.rfind("/api/", 0) == 0) {
                answer(response, unavailable);
            } else {
                response.status = 503;
                response.set_header("Retry-After", "2");
                response.set_header("Cache-Control", "no-store");
                response.set_content("The portal is unavailable just now. Please try again in a moment.\n",
                                     "text/plain; charset=utf-8");
            }
            return;
        } catch (...) {
        }
        // Any other exception, of any type, ends as a 500 whose text says nothing about the
        // failure.
        answer(response, PortalApi::error(500, QStringLiteral("internal error")));
    });
}

int servePortal(const ServeOptions &options, PortalDatabase &database, const WordTables &words)
{
    // Only the waiting thread below receives SIGINT and SIGTERM; the server's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Each thread inherits the mask of the thread that creates it, so this must happen before any
    // other thread starts; a server thread left unmasked could take the signal's default action
    // and end the process without a stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PortalApi api(database, words);
    std::optional<MylistSessions> sessions;
    try {
        // Setting up the sessions reaches the database; when it is out of reach the process exits
        // with 1 before binding anything.
        sessions.emplace(database);
    } catch (const DatabaseUnavailable &unavailable) {
        std::fprintf(stderr, "mirelo-portal: %s\n", unavailable.what());
        return 1;
    }
    const ClientAddress clients(options.trustedProxy.toStdString());
    GuardedServer server{GuardedServer::Limits{}};
    // Idle keep-alive connections close after 2 seconds.
    server.set_keep_alive_timeout(2);
    // Every client behind the trusted proxy arrives from the proxy's one address, so that address
    // is left out of the connection cap.
    if (!options.trustedProxy.isEmpty())
        server.exemptFromConnectionCap(options.trustedProxy.toStdString());

    registerPortalRoutes(server, api, database, *sessions, clients);

    const std::string hostName = options.host.toStdString();
    const int port = options.port;
    // Port 0 lets the system choose a free port, and bind_to_any_port returns it; otherwise a
    // successful bind reports the asked port and a failed one -1.
    const int bound =
        port == 0 ? server.bind_to_any_port(hostName) : (server.bind_to_port(hostName, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "mirelo-portal: cannot listen on %s:%d\n", hostName.c_str(), port);
        return 1;
    }

    server.widenBacklog();

    // sigwait takes the blocked SIGINT or SIGTERM synchronously; stop() then makes
    // listen_after_bind return on the main thread.
    std::thread stopper([&server, stopSignals]() {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::printf("mirelo-portal listening on http://%s:%d/\n", hostName.c_str(), bound);
    std::fflush(stdout);
    const bool ok = server.listen_after_bind();
    // The SIGTERM goes to the stopper thread alone, where the mask holds it for sigwait, so it
    // releases that thread instead of ending the process.
    if (stopper.joinable()) {
        // listen ended by itself (an error): wake the waiting thread.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    // Exit code 0 when listening ended without error, 1 otherwise.
    return ok ? 0 : 1;
}
