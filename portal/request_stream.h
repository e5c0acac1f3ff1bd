#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>

// One client connection as the HTTP server reads and writes it, with bounds the server's own socket stream
// lacks: each request must arrive whole before its deadline (a read time-out alone restarts with every
// byte, so a client sending one byte a second would hold a worker for ever), may take only so many bytes,
// and its answer must be written before a deadline of its own. Past a bound every read fails and the
// stream remembers why, so that the server can answer 408 or 413 and close.
class RequestStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    enum class Refusal { None, TimedOut, TooLarge };

    RequestStream(socket_t socket, std::chrono::milliseconds readIdle, std::chrono::milliseconds writeIdle);

    // Waits up to `idle` for the first byte of a next request; false when none comes or `stopped` says so.
    bool waitForRequest(std::chrono::milliseconds idle, const std::function<bool()> &stopped);
    // The next request begins: it must arrive by `deadline`, the request line and headers within
    // `headerBytes`; its answer must be written within `writeTime` of its first byte.
    void beginRequest(Clock::time_point deadline, std::size_t headerBytes,
                      std::chrono::milliseconds writeTime);
    // The headers are read: the body may take `bodyBytes` more bytes on the wire.
    void allowBody(std::size_t bodyBytes);

    Refusal refusal() const { return m_refusal; }
    bool answered() const { return m_written > 0; }
    // The connection cannot carry another request (a refused or unread body is in the way).
    void closeAfterAnswer() { m_closeAfterAnswer = true; }
    bool closingAfterAnswer() const { return m_closeAfterAnswer || m_refusal != Refusal::None; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, std::size_t size) override;
    ssize_t write(const char *ptr, std::size_t size) override;
    using httplib::Stream::write;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_socket; }

private:
    bool waitFor(short events, Clock::time_point until) const;

    socket_t m_socket;
    std::chrono::milliseconds m_readIdle;
    std::chrono::milliseconds m_writeIdle;
    std::chrono::milliseconds m_writeTime{0};

    Clock::time_point m_deadline = Clock::time_point::max();
    Clock::time_point m_writeDeadline = Clock::time_point::max();
    std::size_t m_consumed = 0;
    std::size_t m_limit = 0;
    std::size_t m_written = 0;
    Refusal m_refusal = Refusal::None;
    bool m_closeAfterAnswer = false;

    // Bytes received but not yet taken; header lines are read a byte at a time.
    char m_buffer[4096];
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};
