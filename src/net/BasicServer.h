#pragma once

#include "net/BasicConnection.h"
#include "net/ProtocolServer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TheTovrik {

class MessageObject;

// The listening endpoint: listens on its URL ("TCP:port[:host]|..." or "NPIPE:name") and turns
// every connection a client opens into one more stack of its map, built from the same URL. When
// accepting fails it closes everything and listens again once; a second failure ends the
// process. Outbound heartbeats go to every client.
//
// Its threads call virtual operations: a class derived from it calls Shutdown first in its own
// destructor, so that they have stopped before any part of the object is torn down.
class BasicServer : public BasicConnection, public ProtocolServer::Owner {
public:
    BasicServer(MessageWindow* window, const char* url, bool sessionRequired);
    BasicServer(const char* url, bool sessionRequired);
    ~BasicServer() override;

    // Takes effect with the next listener.
    void SetMaxConnections(int32_t count) override;
    int32_t GetMaxConnections() override;
    bool Connect(const char* url) override;
    bool ConnectBlocking(const char* url) override;
    // Listens on the URL, or on the current name when none is given; false while listening.
    virtual bool Listen(const char* url);
    bool CloseConnections(bool force) override;
    // From here on a failed accept no longer restarts the listener.
    bool Shutdown(bool drain) override;
    virtual bool OnAcceptEnd(MessageObject* message);
    bool DispatchHook(MessageObject* message) override;

    // What its listener asks of it: the endpoint's own operations.
    std::string GetName() override { return BasicConnection::GetName(); }
    bool PostToDispatcher(MessageObject* message) override { return BasicConnection::PostToDispatcher(message); }
    StackElement* CreateConnection(intptr_t handle, ProtocolServer* listener) override {
        return BasicConnection::CreateConnection(handle, listener);
    }

    std::unique_ptr<ProtocolServer> CreateProtocolServer();
    bool DisconnectClient(ConnectionId id);
    // The port of the current TCP listener; 0 without one.
    uint16_t GetListenPort();

private:
    std::unique_ptr<ProtocolServer> TakeListener();

    std::unique_ptr<ProtocolServer> listener_; // under the name lock
    std::atomic<int32_t> maxConnections_{0};
    std::atomic<bool> shuttingDown_{false};
};

} // namespace TheTovrik
