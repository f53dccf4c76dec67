#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TheTovrik::platform {

// The line between instances of the program: a local socket in the user's runtime folder. Each
// side checks the user id of the other through the kernel, so an instance never talks to a
// process of another user. The first instance listens; a later one connects, asks and may raise
// it.

// The listening side, served by the GUI thread's loop.
class InstanceServer {
public:
    struct Handlers {
        // The answer to a probe: true once the instance has begun to quit.
        std::function<bool()> probe;
        // A later instance asked this one to come to the front.
        std::function<void()> raise;
    };

    InstanceServer();
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Listens under the name, replacing a socket nobody answers on any more; connections of
    // another user than acceptedUid are closed unheard. False when it cannot listen.
    bool Listen(const std::string& name, Handlers handlers, uint32_t acceptedUid);
    // Connections refused for their user so far.
    int RefusedPeers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The asking side; blocking, for the start-up of a later instance.
class InstanceClient {
public:
    enum class ProbeAnswer { NoAnswer, Running, Quitting };

    InstanceClient();
    ~InstanceClient();
    InstanceClient(const InstanceClient&) = delete;
    InstanceClient& operator=(const InstanceClient&) = delete;

    // True when an instance of the expected user listens under the name.
    bool Connect(const std::string& name, uint32_t expectedUid, int timeoutMs);
    ProbeAnswer Probe(int timeoutMs);
    // True when the instance confirmed it came to the front.
    bool Raise(int timeoutMs);
    // The process of the connected instance; 0 when not connected.
    uint32_t PeerProcessId() const;
    // Ends the connected instance at once (it is of the expected user); false when it cannot.
    bool TerminatePeer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TheTovrik::platform
