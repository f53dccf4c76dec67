#pragma once

#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TheTovrik::testing {

inline uint32_t Loopback() {
    return htonl(INADDR_LOOPBACK);
}

// Two connected sockets over the loopback interface: client (non-blocking) and server (as
// accepted, blocking). Both are closed with the pair unless released.
struct LoopbackPair {
    LoopbackPair() {
        int listener = platform::ListenTcp(Loopback(), 0, 1);
        port = platform::LocalPort(listener);
        client = platform::CreateTcpSocket();
        platform::SetNonBlocking(client, true);
        connected = platform::ConnectWithTimeout(client, Loopback(), port, 5000);
        server = platform::AcceptConnection(listener);
        ::close(listener);
    }
    ~LoopbackPair() {
        if (client > 0)
            platform::CloseSocket(client);
        if (server > 0)
            platform::CloseSocket(server);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    int ReleaseClient() { return std::exchange(client, -1); }
    int ReleaseServer() { return std::exchange(server, -1); }

    uint16_t port = 0;
    int client = -1;
    int server = -1;
    bool connected = false;
};

// Blocking helpers for the side a test drives by hand.
inline bool SendAll(int socket, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        ssize_t n = ::send(socket, bytes, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

inline std::vector<uint8_t> ReceiveExactly(int socket, size_t length) {
    std::vector<uint8_t> bytes(length);
    size_t got = 0;
    while (got < length) {
        ssize_t n = ::recv(socket, bytes.data() + got, length - got, 0);
        if (n <= 0) {
            bytes.resize(got);
            break;
        }
        got += static_cast<size_t>(n);
    }
    return bytes;
}

// Bytes whose value depends on their position, so that a reordering or a loss shows.
inline std::vector<uint8_t> Pattern(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

} // namespace TheTovrik::testing
