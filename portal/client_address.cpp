/*
 * Finds the address a request comes from and puts addresses in one canonical text, so that
 * different spellings of the same address compare equal. The constructor stores the proxy in that
 * form, isTrustedProxy compares the peer's canonical form with it, and of reads X-Forwarded-For
 * only when that test passes.
 */
#include "client_address.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <cstring>

std::string canonicalAddress(const std::string &text)
{
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : std::string();
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : std::string();
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : std::string();
}

ClientAddress::ClientAddress(std::string trustedProxy) : m_trustedProxy(canonicalAddress(trustedProxy)) {}

bool ClientAddress::isTrustedProxy(const std::string &peer) const
{
    // With no proxy set, or one that did not parse, no peer is trusted.
    return !m_trustedProxy.empty() && canonicalAddress(peer) == m_trustedProxy;
}

std::string ClientAddress::of(const httplib::Request &request) const
{
    if (!isTrustedProxy(request.remote_addr))
        return request.remote_addr;
    // Several headers count as one list, in order.
    const std::size_t headers = request.get_header_value_count("X-Forwarded-For");
    if (headers == 0)
        return request.remote_addr;
    const std::string last = request.get_header_value("X-Forwarded-For", headers - 1);
    const std::size_t comma = last.rfind(',');
    std::string entry = comma == std::string::npos ? last : last.substr(comma + 1);
    const auto first = entry.find_first_not_of(" \t");
    const auto end = entry.find_last_not_of(" \t");
    entry = first == std::string::npos ? std::string() : entry.substr(first, end - first + 1);
    const std::string client = canonicalAddress(entry);
    // An entry that is not an address falls back to the peer itself.
    return client.empty() ? request.remote_addr : client;
}
