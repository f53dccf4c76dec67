#pragma once

#include <cstdint>

namespace TheTovrik {

// The socket library's start-up and the framework's host-name resolution. BSD sockets need no
// start-up, so both instances are started from the beginning; they remain the place the
// transports and the listeners ask.
class SocketInit {
public:
    // The instance of the transports and the one of the listeners, made on first use.
    static SocketInit& ForTransports();
    static SocketInit& ForListeners();

    SocketInit() = default;
    virtual ~SocketInit() = default;
    SocketInit(const SocketInit&) = delete;
    SocketInit& operator=(const SocketInit&) = delete;

    bool IsStarted() const { return started_; }

    // IPv4 address in network byte order, 0 when it cannot be resolved. No name: this machine.
    // A name made only of digits and dots is taken as an address, without a look-up.
    uint32_t ResolveHost(const char* name) const;

private:
    bool started_ = true;
};

} // namespace TheTovrik
