#pragma once

#include "net/ProtocolServer.h"

#include <cstdint>
#include <mutex>

namespace TheTovrik {

class ModuleToken;

// A listener on a TCP port: "TCP:port[:host]", port 0 letting the system choose. Binds and
// listens in the constructor; running when that succeeded.
class TCPServer final : public ProtocolServer {
public:
    static constexpr int kBacklog = 5;
    static constexpr int kUsableWaitMs = 10;

    TCPServer(const ModuleToken& token, Owner& owner, int32_t maxConnections);
    ~TCPServer() override;

    intptr_t AcceptIt() override;
    void CloseConnection(intptr_t handle) override;
    // Wakes a blocked accept before ending the accept thread.
    void StopAccepting() override;

    // Host order; after binding to port 0, the port the system chose.
    uint16_t GetPort() const { return port_; }

private:
    void Bind(const ModuleToken& token);
    // Closes the listen socket once, whichever thread comes first.
    void CloseListenSocket();

    std::mutex listenLock_;
    int listenSocket_ = -1; // under listenLock_ for closing; read by the accept thread
    uint16_t port_ = 0;
    uint32_t bindAddress_ = 0; // network order
};

} // namespace TheTovrik
