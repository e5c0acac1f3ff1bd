#pragma once

#include <string>

namespace httplib {
struct Request;
}

// The address a request comes from. Behind a load balancer every connection comes from the balancer: when
// the peer is the one trusted proxy, the client is the address the proxy appended to X-Forwarded-For (the
// last entry; those before it are whatever the client claimed). Any other peer's header is ignored.
class ClientAddress {
public:
    explicit ClientAddress(std::string trustedProxy = {});

    std::string of(const httplib::Request &request) const;
    // Whether `peer` is the trusted proxy.
    bool isTrustedProxy(const std::string &peer) const;

private:
    std::string m_trustedProxy; // canonical form, or empty
};

// An IP address in canonical text (IPv4 mapped into IPv6 as IPv4); empty when `text` is not one.
std::string canonicalAddress(const std::string &text);
