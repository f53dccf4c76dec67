/*
 * Declares the control surface of an endpoint: settings that hold for the whole endpoint, calls
 * that open and close connections, and a text and keyed cookies for single connections, which are
 * addressed by ConnectionId. All of these are pure virtual, so a concrete endpoint supplies the
 * behaviour. The only state kept here is the list of type registries.
 */
#pragma once

#include "net/ConnectionId.h"
#include "net/MessageTypeRegistry.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// What every connection endpoint offers, whatever its direction. Holds the message type
// registries that decode the typed messages of every stack of the endpoint.
class ConnectionInterface {
public:
    ConnectionInterface() = default;
    // Virtual, so that deleting an endpoint through this interface runs the concrete class's
    // destructor.
    virtual ~ConnectionInterface() = default;
    ConnectionInterface(const ConnectionInterface&) = delete;
    ConnectionInterface& operator=(const ConnectionInterface&) = delete;

    virtual bool SetName(const char* url) = 0;
    virtual std::string GetName() = 0;
    virtual void SetWriteTimeout(int32_t ms) = 0;
    virtual int32_t GetWriteTimeout() = 0;
    virtual void SetMaxConnections(int32_t count) = 0;
    virtual int32_t GetMaxConnections() = 0;
    virtual void Reserved1() = 0;
    virtual int32_t Reserved2() = 0;
    virtual void SetSessionFlag(bool required) = 0;
    virtual bool GetSessionFlag() = 0;
    virtual void SetGeneratorIntervalValue(int32_t seconds) = 0;
    virtual int32_t GetHeartbeatInterval() = 0;
    virtual void SetMonitorIntervalValue(int32_t seconds) = 0;
    virtual int32_t GetMonitorInterval() = 0;
    virtual void SetHeartbeatInterval(int32_t seconds) = 0;
    virtual void StopHeartbeatGenerator() = 0;
    virtual void SetHeartbeatMonitorInterval(int32_t seconds) = 0;
    virtual void StopHeartbeatMonitor() = 0;
    virtual void SetPlainMessageFallback(bool plain) = 0;
    virtual bool GetPlainMessageFallback() = 0;
    virtual bool Connect(const char* url) = 0;
    virtual bool ConnectBlocking(const char* url) = 0;
    virtual bool CloseConnections(bool force) = 0;
    virtual bool Shutdown(bool drain) = 0;
    virtual int32_t GetConnectionCount() = 0;
    virtual void CloseAll() = 0;
    virtual void SetConnectionText(ConnectionId id, const std::string& text) = 0;
    virtual std::string GetConnectionText(ConnectionId id) = 0;
    // The value is an untyped pointer, so whoever reads it back must know the type stored under
    // that key.
    virtual bool SetConnectionCookie(ConnectionId id, int key, void* value) = 0;
    virtual bool GetConnectionCookie(ConnectionId id, int key, void*& value) = 0;
    virtual bool RemoveConnectionCookie(ConnectionId id, int key) = 0;

    // Hands out the list itself, not a copy: changes reach everyone using it, and the reference
    // must not outlive the endpoint.
    MessageTypeRegistryList& GetRegistryList() { return registryList_; }

private:
    MessageTypeRegistryList registryList_;
};

} // namespace TheTovrik
