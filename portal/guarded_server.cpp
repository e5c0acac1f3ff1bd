#include "guarded_server.h"

#include "client_address.h"
#include "client_key.h"
#include "request_stream.h"

#include <cstdint>
#include <optional>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The connection the calling worker serves, for the routing and error hooks, which see no stream.
thread_local RequestStream *t_stream = nullptr;

const char *reasonText(int status)
{
    switch (status) {
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    default:
        return "Service Unavailable";
    }
}

// An answer written without the server's machinery: the request never got as far as being parsed.
void answerBare(RequestStream &stream, int status, const std::string &text)
{
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reasonText(status) +
                               "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n"
                               "Cache-Control: no-store\r\nContent-Length: " +
                               std::to_string(text.size()) + "\r\n\r\n" + text;
    std::size_t offset = 0;
    while (offset < answer.size()) {
        const ssize_t sent = stream.write(answer.data() + offset, answer.size() - offset);
        if (sent <= 0)
            return;
        offset += std::size_t(sent);
    }
}

// After a refusal the client may still be sending. Read and drop that for a moment before closing, so that
// it sees the answer rather than a reset.
void closeGently(socket_t socket)
{
    ::shutdown(socket, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(1);
    std::size_t dropped = 0;
    char sink[16384];
    while (dropped < 8 * 1024 * 1024) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd descriptor{socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&descriptor, 1, int(left.count())) <= 0)
            break;
        const ssize_t received = ::recv(socket, sink, sizeof sink, 0);
        if (received <= 0)
            break;
        dropped += std::size_t(received);
    }
}

bool sameWord(const std::string &text, const char *word)
{
    return strcasecmp(text.c_str(), word) == 0;
}

// A Content-Length value: digits only; nothing for anything else.
std::optional<std::size_t> contentLength(const std::string &text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Past 18 digits it is beyond any limit (and beyond what stoull takes).
    return text.size() > 18 ? SIZE_MAX : std::size_t(std::stoull(text));
}

} // namespace

GuardedServer::GuardedServer(const Limits &limits) : m_limits(limits)
{
    const std::size_t workers = limits.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.requestTime));
    set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.answerTime));
    set_payload_max_length(limits.bodyBytes);
    set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        return screen(request, response);
    });
    set_expect_100_continue_handler([this](const httplib::Request &request, httplib::Response &response) {
        return screen(request, response) == HandlerResponse::Handled ? response.status : 100;
    });
    set_error_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (t_stream) {
            if (t_stream->refusal() == RequestStream::Refusal::TimedOut)
                response.status = 408;
            else if (t_stream->refusal() == RequestStream::Refusal::TooLarge)
                response.status = 413;
            if (t_stream->closingAfterAnswer())
                response.set_header("Connection", "close");
        }
        if (m_errorPage)
            m_errorPage(request, response);
    });
}

GuardedServer &GuardedServer::Post(const std::string &pattern, Handler handler)
{
    httplib::Server::Post(pattern, [limit = m_limits.bodyBytes, handler = std::move(handler)](
                                       const httplib::Request &request, httplib::Response &response) {
        // A chunked body may run up to its framing allowance over; it is refused here, unread by anyone.
        if (request.body.size() > limit) {
            response.status = 413;
            return;
        }
        handler(request, response);
    });
    return *this;
}

void GuardedServer::setErrorPage(Handler page)
{
    m_errorPage = std::move(page);
}

void GuardedServer::widenBacklog(int connections)
{
    // Listening again on a listening socket only changes its backlog.
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, connections);
}

void GuardedServer::exemptFromConnectionCap(const std::string &address)
{
    m_uncappedPeer = canonicalAddress(address);
}

httplib::Server::HandlerResponse GuardedServer::screen(const httplib::Request &request,
                                                       httplib::Response &response)
{
    const auto refuse = [&response](int status) {
        response.status = status;
        // The body was not read: it would be taken for the next request.
        if (t_stream)
            t_stream->closeAfterAnswer();
        return HandlerResponse::Handled;
    };
    // A compressed body could inflate far past the limit after it passed on the wire.
    const std::string encoding = request.get_header_value("Content-Encoding");
    if (!encoding.empty() && !sameWord(encoding, "identity"))
        return refuse(415);
    const bool chunked = request.has_header("Transfer-Encoding");
    if (chunked && !sameWord(request.get_header_value("Transfer-Encoding"), "chunked"))
        return refuse(501);
    // Two lengths, or a length beside chunks, can be read two ways.
    if (request.get_header_value_count("Content-Length") > 1 ||
        (chunked && request.has_header("Content-Length")))
        return refuse(400);

    std::size_t body = 0;
    if (request.has_header("Content-Length")) {
        const auto length = contentLength(request.get_header_value("Content-Length"));
        if (!length)
            return refuse(400);
        if (*length > m_limits.bodyBytes)
            return refuse(413);
        body = *length;
    } else if (chunked) {
        body = m_limits.bodyBytes + m_limits.chunkFraming;
    } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        // Without either the server would read until the client closes.
        return refuse(411);
    }
    if (t_stream)
        t_stream->allowBody(body);
    return HandlerResponse::Unhandled;
}

bool GuardedServer::enter(const std::string &client)
{
    std::lock_guard lock(m_mutex);
    int &open = m_connections[client];
    if (open >= m_limits.connectionsPerClient)
        return false;
    ++open;
    return true;
}

void GuardedServer::leave(const std::string &client)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(client);
    if (it != m_connections.end() && --it->second <= 0)
        m_connections.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t socket)
{
    const auto toMs = [](time_t seconds, time_t micros) {
        return std::chrono::milliseconds(seconds * 1000 + micros / 1000);
    };
    RequestStream stream(socket, toMs(read_timeout_sec_, read_timeout_usec_),
                         toMs(write_timeout_sec_, write_timeout_usec_));
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    const std::string client = clientKey(address);
    const bool capped = m_uncappedPeer.empty() || canonicalAddress(address) != m_uncappedPeer;

    bool ok = false;
    bool refused = false;
    if (capped && !enter(client)) {
        // No lingering here: a flood of connections must not hold the workers. What the client already
        // sent is dropped first, so that closing does not reset the connection before it reads the answer.
        char sink[16384];
        for (int i = 0; i < 4 && ::recv(socket, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
        stream.beginRequest(Clock::now(), 0, m_limits.answerTime);
        answerBare(stream, 503, "Too many connections from your address. Please try again later.\n");
    } else {
        t_stream = &stream;
        const auto stopped = [this] { return svr_sock_ == INVALID_SOCKET; };
        for (std::size_t left = keep_alive_max_count_; left > 0 && !stopped(); --left) {
            if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_), stopped))
                break;
            stream.beginRequest(Clock::now() + m_limits.requestTime, m_limits.headerBytes,
                                m_limits.answerTime);
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            if (stream.refusal() != RequestStream::Refusal::None && !stream.answered()) {
                // Cut off before its request line and headers were in: the server wrote nothing.
                answerBare(stream, stream.refusal() == RequestStream::Refusal::TimedOut ? 408 : 413,
                           stream.refusal() == RequestStream::Refusal::TimedOut
                               ? "The request did not arrive in time.\n"
                               : "The request is too large.\n");
            }
            if (stream.closingAfterAnswer()) {
                refused = true;
                break;
            }
            if (!ok || closed)
                break;
        }
        t_stream = nullptr;
        if (capped)
            leave(client);
    }
    if (refused)
        closeGently(socket);
    else
        ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return ok;
}
