#pragma once

#include "net/ProtocolImpl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ModuleToken;

// The TCP transport: a connection it opens to a server, or one a listener accepted. Sockets stay
// non-blocking; their reads and writes go through the reactor of the platform layer.
class TCPSocket : public ProtocolImpl {
public:
    static constexpr int32_t kConnectTimeoutMs = 5000;
    // How long a graceful close waits for the peer to take what is left to send.
    static constexpr int kGracefulCloseMs = 2000;
    // The last error of a host that did not resolve when the resolver gave no reason.
    static constexpr uint32_t kHostNotResolved = 1241;

    // Outgoing, from the module "TCP" with the host (empty: this machine) and the decimal port.
    // Not valid when the host or port is unusable or the connection fails.
    TCPSocket(const ModuleToken& token, std::unique_ptr<StackElement> upper, int32_t writeTimeoutMs);
    // Accepted: adopts the socket (-1: none, and the transport is not valid).
    TCPSocket(int socket, std::unique_ptr<StackElement> upper, ProtocolServer* listener,
              int32_t writeTimeoutMs);
    ~TCPSocket() override;

    bool IsZeroReadAllowed() override;
    void GetPeerName(std::string& text) override;
    bool ReadIO(void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                AsynchOpBase* op) override;
    bool WriteIO(const void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                 AsynchOpBase* op) override;
    bool WriteGatheredIO(const iovec* parts, size_t count, size_t& taken) override;
    bool CanGatherWrites() const override { return true; }
    bool CloseIT(bool graceful) override;

    uint16_t GetPort() const { return port_; }

private:
    // Sets the socket up; with a host (outgoing) also connects it.
    void Connect(const char* host, int timeoutMs);
    bool SetOptions(int socket);

    uint16_t port_ = 0;
    // The messages accepted for writing when the last read was posted (by the reading thread).
    uint64_t writesAtLastRead_ = 0;
};

} // namespace TheTovrik
