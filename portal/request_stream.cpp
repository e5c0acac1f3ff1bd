/*
 * Reads a client socket through a 4096-byte buffer and writes straight to it. Every wait is a poll
 * bounded by the nearer of an idle time-out and a deadline: the whole request's deadline for
 * reads, or the answer's for writes. beginRequest arms the read deadline and the header byte cap,
 * allowBody raises the cap once the headers are read, and the first write of an answer starts its
 * write deadline. A read past either bound records a refusal, and every later read then fails, so
 * the server can tell why.
 */
#include "request_stream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {

// A family other than IPv4 or IPv6 leaves `ip` empty and `port` as the caller passed it.
void addressOf(const sockaddr_storage &address, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

RequestStream::RequestStream(socket_t socket, std::chrono::milliseconds readIdle,
                             std::chrono::milliseconds writeIdle)
    : m_socket(socket), m_readIdle(readIdle), m_writeIdle(writeIdle)
{
}

// Each poll waits at most 1,000,000 ms so that the count fits poll's int argument. A poll that
// times out or is interrupted loops back and recomputes the time left, so the loop ends only on
// readiness, a real error or reaching `until`.
bool RequestStream::waitFor(short events, Clock::time_point until) const
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor{m_socket, events, 0};
        const int ready = ::poll(&descriptor, 1, int(std::min<long long>(left.count(), 1000 * 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool RequestStream::waitForRequest(std::chrono::milliseconds idle, const std::function<bool()> &stopped)
{
    // Bytes already buffered, such as a pipelined next request, count as its start.
    if (m_begin < m_end)
        return true;
    // In short steps, so that a stopping server does not wait for idle connections.
    const auto until = Clock::now() + idle;
    while (!stopped()) {
        const auto step = std::min(until, Clock::now() + std::chrono::milliseconds(100));
        if (waitFor(POLLIN, step))
            return true;
        if (Clock::now() >= until)
            return false;
    }
    return false;
}

void RequestStream::beginRequest(Clock::time_point deadline, std::size_t headerBytes,
                                 std::chrono::milliseconds writeTime)
{
    m_deadline = deadline;
    m_consumed = 0;
    m_limit = headerBytes;
    m_written = 0;
    m_writeTime = writeTime;
    m_writeDeadline = Clock::time_point::max();
    m_refusal = Refusal::None;
}

void RequestStream::allowBody(std::size_t bodyBytes)
{
    // Counted from what has been consumed so far: headers that took 300 bytes and a 1000-byte body
    // give a limit of 1300.
    m_limit = m_consumed + bodyBytes;
}

bool RequestStream::is_readable() const
{
    return m_begin < m_end || waitFor(POLLIN, std::min(m_deadline, Clock::now() + m_readIdle));
}

bool RequestStream::is_writable() const
{
    return waitFor(POLLOUT, std::min(m_writeDeadline, Clock::now() + m_writeIdle));
}

ssize_t RequestStream::read(char *ptr, std::size_t size)
{
    if (m_refusal != Refusal::None)
        return -1;
    m_writeDeadline = Clock::time_point::max(); // an interim "100 Continue" does not start the answer's time
    // The refusal comes on the read after the limit is reached, not the one that reaches it, so a
    // body of exactly the allowed size reads whole.
    if (m_consumed >= m_limit) {
        m_refusal = Refusal::TooLarge;
        return -1;
    }
    if (m_begin == m_end) {
        // A client that goes quiet and one that trickles both end at the deadline.
        if (!waitFor(POLLIN, std::min(m_deadline, Clock::now() + m_readIdle))) {
            m_refusal = Refusal::TimedOut;
            return -1;
        }
        ssize_t received;
        do {
            received = ::recv(m_socket, m_buffer, sizeof m_buffer, 0);
        } while (received < 0 && errno == EINTR);
        // Zero means the peer closed and a negative value a receive error; both pass through
        // without setting a refusal.
        if (received <= 0)
            return received;
        m_begin = 0;
        m_end = std::size_t(received);
    }
    // Never past the limit: a recv that also brought bytes of the next request leaves them in the
    // buffer.
    const std::size_t count = std::min({size, m_end - m_begin, m_limit - m_consumed});
    std::memcpy(ptr, m_buffer + m_begin, count);
    m_begin += count;
    m_consumed += count;
    return ssize_t(count);
}

ssize_t RequestStream::write(const char *ptr, std::size_t size)
{
    // Only the first write of an answer starts its deadline; the later writes of that answer share
    // it until a read resets it.
    if (m_writeDeadline == Clock::time_point::max())
        m_writeDeadline = Clock::now() + m_writeTime;
    if (!waitFor(POLLOUT, std::min(m_writeDeadline, Clock::now() + m_writeIdle)))
        return -1;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL makes a peer that has gone away an error return instead of a SIGPIPE.
        sent = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent > 0)
        m_written += std::size_t(sent);
    return sent;
}

void RequestStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // On failure the outputs are left as the caller passed them.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        addressOf(address, ip, port);
}

void RequestStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        addressOf(address, ip, port);
}
