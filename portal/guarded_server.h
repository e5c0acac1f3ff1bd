#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// The portal's HTTP server: cpp-httplib's server with bounds on what one client can hold. Every request
// must arrive whole (request line, headers and body) within `requestTime`, however slowly its bytes come;
// a body may not pass `bodyBytes`, whether it has a Content-Length or comes in chunks, and is refused while
// it arrives; one client address keeps at most `connectionsPerClient` connections, and there are more
// workers than that, so a few slow clients cannot stall everyone else. Refusals are answered 408, 411,
// 413, 415, 501 or 503 and the connection is closed.
class GuardedServer : public httplib::Server {
public:
    struct Limits {
        std::chrono::milliseconds requestTime{10000};
        std::chrono::milliseconds answerTime{10000};
        std::size_t headerBytes = 64 * 1024;
        std::size_t bodyBytes = 1024 * 1024;
        // The chunk-size lines of a chunked body count against its bytes on the wire.
        std::size_t chunkFraming = 64 * 1024;
        std::size_t workers = 64;
        int connectionsPerClient = 16;
    };

    explicit GuardedServer(const Limits &limits);

    // POST handlers see only bodies within the limit (the base's other overloads stay hidden, so that no
    // handler reads a body past the bounds).
    GuardedServer &Post(const std::string &pattern, Handler handler);
    // Fills in every answer of status 400 and above, once a refusal has set its status.
    void setErrorPage(Handler page);
    // After binding: room for more connections waiting to be accepted than the library's default of 5,
    // past which a burst of clients sees its connections dropped and retried a second later.
    void widenBacklog(int connections = 1024);
    // A peer whose connections are not capped: the load balancer in front, which carries every client's.
    void exemptFromConnectionCap(const std::string &address);

private:
    bool process_and_close_socket(socket_t socket) override;
    HandlerResponse screen(const httplib::Request &request, httplib::Response &response);
    bool enter(const std::string &client);
    void leave(const std::string &client);

    const Limits m_limits;
    Handler m_errorPage;
    std::string m_uncappedPeer;
    std::mutex m_mutex;
    std::unordered_map<std::string, int> m_connections;
};
