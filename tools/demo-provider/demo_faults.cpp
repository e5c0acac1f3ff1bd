/*
 * Holds per-stream fault switches in a mutex-guarded hash and applies them while an answer's bytes
 * are written. send rereads the switch before each piece it writes, so a switch set from another
 * thread also reaches answers already running. Bytes go out up to the fault's offset; then a stall
 * polls every 20 ms, a 404 ends the answer, and a reset finds the answer's socket under
 * /proc/self/fd by its local and remote ports and disconnects it.
 */
#include "demo_faults.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Port in host order, or -1 for any other address family; no real port equals -1, so such sockets
// never match.
int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The server does not hand its sockets to the handlers: find this answer's by its two ports. Disconnecting
// a TCP socket (connect with AF_UNSPEC) sends the peer a reset at once and leaves the descriptor to its
// owner, who closes it as usual.
void resetConnection(int localPort, int remotePort)
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent *entry = readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not all digits, and the descriptor that the directory
        // listing itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(fds))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Either call fails on descriptors that are not connected sockets, which drops files,
        // pipes and listening sockets.
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLength) != 0 ||
            getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        if (portOf(local) != localPort || portOf(peer) != remotePort)
            continue;
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        ::connect(int(fd), &unspecified, sizeof unspecified);
        break;
    }
    closedir(fds);
}

} // namespace

void DemoFaults::set(const QString &stream, Fault fault)
{
    std::lock_guard lock(m_mutex);
    // A healed stream is removed rather than stored, so of() falls back to the default None fault
    // with offset 0.
    if (fault.mode == Mode::None)
        m_faults.remove(stream);
    else
        m_faults.insert(stream, fault);
}

void DemoFaults::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

DemoFaults::Fault DemoFaults::of(const QString &stream) const
{
    std::lock_guard lock(m_mutex);
    return m_faults.value(stream);
}

std::optional<DemoFaults::Fault> DemoFaults::parse(const QString &mode, const QString &afterBytes)
{
    Fault fault;
    if (mode == QLatin1String("404"))
        fault.mode = Mode::NotFound;
    else if (mode == QLatin1String("stall"))
        fault.mode = Mode::Stall;
    else if (mode == QLatin1String("reset"))
        fault.mode = Mode::Reset;
    else if (mode != QLatin1String("none"))
        return std::nullopt;
    bool ok = true;
    // A missing after_bytes means the fault hits from the first byte; text that is not a number,
    // or a negative count, rejects the request.
    fault.afterBytes = afterBytes.isEmpty() ? 0 : afterBytes.toLongLong(&ok);
    if (!ok || fault.afterBytes < 0)
        return std::nullopt;
    return fault;
}

bool DemoFaults::send(const Answer &answer, qint64 offset, const char *data, size_t length,
                      const Write &write) const
{
    while (length > 0) {
        // Read afresh on every pass so that a stall ends as soon as the switch is changed or
        // cleared.
        const Fault fault = of(answer.stream);
        if (answer.stopping && answer.stopping->load())
            return false;
        if (fault.mode == Mode::NotFound)
            return false;
        const bool hits = fault.mode == Mode::Stall || fault.mode == Mode::Reset;
        if (hits && offset >= fault.afterBytes) {
            if (fault.mode == Mode::Reset) {
                resetConnection(answer.localPort, answer.remotePort);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Up to the byte where the fault hits, then look again.
        size_t part = length;
        // E.g. afterBytes 1000, offset 900, length 500: 100 bytes are written, and the next pass
        // finds offset 1000 and stalls or resets. part is never 0 here, since the branch above
        // took every offset >= afterBytes.
        if (hits && offset + qint64(length) > fault.afterBytes)
            part = size_t(fault.afterBytes - offset);
        if (!write(data, part))
            return false;
        data += part;
        length -= part;
        offset += qint64(part);
    }
    return true;
}
