#pragma once

#include <string>

// What limits per client count on, from the address a connection comes from: an IPv4 address as it is
// (also when it arrives mapped into IPv6), an IPv6 address by its /64 prefix, since one subscriber usually
// holds a whole /64 and could otherwise take a fresh address for every request.
std::string clientKey(const std::string &address);
