/*
 * Turns a connection's address into the key that per-client limits count on.
 */
#include "client_key.h"

#include <arpa/inet.h>
#include <cstring>

std::string clientKey(const std::string &address)
{
    in6_addr v6{};
    // Text that is not IPv6, IPv4 included, is returned as given.
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        in_addr v4{};
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return text;
    }
    // Zeroing the low eight bytes keeps the /64 prefix: 2001:db8::1:2 gives "2001:db8::/64".
    std::memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}
