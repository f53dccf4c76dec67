/*
 * Turns a host name, a dotted address or no name at all into an IPv4 address, through one of two
 * shared instances.
 */
#include "net/SocketInit.h"

#include "platform/Sockets.h"

#include <cstring>
#include <netinet/in.h>
#include <string>

namespace TheTovrik {

namespace {

bool IsDottedAddress(const char* name) {
    return std::strspn(name, "0123456789.") == std::strlen(name);
}

} // namespace

SocketInit& SocketInit::ForTransports() {
    static SocketInit instance;
    return instance;
}

SocketInit& SocketInit::ForListeners() {
    static SocketInit instance;
    return instance;
}

uint32_t SocketInit::ResolveHost(const char* name) const {
    if (!name) {
        const std::string local = platform::LocalHostName();
        return local.empty() ? 0 : platform::ResolveHostName(local);
    }
    if (IsDottedAddress(name)) {
        const uint32_t address = platform::ParseDottedAddress(name);
        // INADDR_NONE has all bits set, so it is turned into 0, the one failure value callers have
        // to test.
        return address == INADDR_NONE ? 0 : address;
    }
    return platform::ResolveHostName(name);
}

} // namespace TheTovrik
