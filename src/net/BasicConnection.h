#pragma once

#include "net/ConnectionId.h"
#include "net/ConnectionInterface.h"
#include "net/DispatchHandler.h"
#include "net/EndpointPresence.h"
#include "net/MessageTypeRegistry.h"
#include "net/RegularDispatchEntry.h"
#include "net/StackCookies.h"
#include "net/StackElement.h"
#include "platform/Guarded.h"
#include "util/CookieJar.h"
#include "util/Locks.h"
#include "util/TimerAdaptor.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace TheTovrik {

class MessageWindow;
class ModuleToken;
class ProtocolServer;

// One live protocol stack of an endpoint. The record does not own the stack: a stack is closed
// by Destroy and deletes itself from the bottom.
struct ConnectionRecord {
    ConnectionRecord(StackCookieJar* stackJar, StackElement* topElement) : jar(stackJar), top(topElement) {}

    CookieJarTemplate<int, void*> cookies;
    StackCookieJar* jar;
    StackElement* top;
    // Its disconnect was forced (a write refused or failed, a heartbeat missed): the link is taken
    // for broken, and the close drops what is still to be sent instead of waiting for a peer that
    // is gone.
    bool forced = false;
};

// The connection endpoint: any number of protocol stacks, each known by its ConnectionId, and one
// dispatcher thread through which every received message, control notice and transaction reply
// passes. Sends down one stack or all of them, closes stacks, keeps named values per connection,
// optionally hands every received message to a window of the GUI thread, and runs heartbeats.
//
// An owner calls Shutdown before destroying the endpoint: the destructor does not close stacks.
class BasicConnection : public ConnectionInterface, public DispatchHandler {
public:
    static constexpr int32_t kDefaultWriteTimeoutMs = 30000;
    static constexpr int32_t kDefaultConnectionTimeoutMs = 5000;
    static constexpr int64_t kShutdownWaitMs = 60000;
    // Connection cookie: when the connection was established, in seconds.
    static constexpr int kConnectTimeCookie = static_cast<int>(0xC0000002);
    static constexpr const char* kInvalidConnectionText = "INVALID CONNECTION";
    static constexpr const char* kGeneratorTimerName = "BasicConnection:: HeartBeat Generator";
    static constexpr const char* kMonitorTimerName = "BasicConnection:: HeartBeat Monitior";

    BasicConnection(MessageWindow* window, const char* url, bool sessionRequired);
    BasicConnection(const char* url, bool sessionRequired);
    ~BasicConnection() override;

    bool SetName(const char* url) override;
    std::string GetName() override;
    void SetWriteTimeout(int32_t ms) override;
    int32_t GetWriteTimeout() override;
    void SetMaxConnections(int32_t count) override;
    int32_t GetMaxConnections() override;
    void Reserved1() override;
    int32_t Reserved2() override;
    void SetSessionFlag(bool required) override;
    bool GetSessionFlag() override;
    void SetGeneratorIntervalValue(int32_t seconds) override;
    int32_t GetHeartbeatInterval() override;
    void SetMonitorIntervalValue(int32_t seconds) override;
    int32_t GetMonitorInterval() override;
    void SetHeartbeatInterval(int32_t seconds) override;
    void StopHeartbeatGenerator() override;
    void SetHeartbeatMonitorInterval(int32_t seconds) override;
    void StopHeartbeatMonitor() override;
    void SetPlainMessageFallback(bool plain) override;
    bool GetPlainMessageFallback() override;
    bool CloseConnections(bool force) override;
    bool Shutdown(bool drain) override;
    int32_t GetConnectionCount() override;
    void CloseAll() override;
    void SetConnectionText(ConnectionId id, const std::string& text) override;
    std::string GetConnectionText(ConnectionId id) override;
    bool SetConnectionCookie(ConnectionId id, int key, void* value) override;
    bool GetConnectionCookie(ConnectionId id, int key, void*& value) override;
    bool RemoveConnectionCookie(ConnectionId id, int key) override;

    virtual bool PostToDispatcher(MessageObject* message);
    virtual void PrepareOutboundHeartbeat(MessageObject* message);
    virtual bool OnHeartbeatMissed(MessageObject* notice);
    [[noreturn]] virtual void FatalExit();
    virtual void SetConnectionTimeout(int32_t ms);
    virtual int32_t GetConnectionTimeout();
    virtual void SignalConnectDone();
    virtual bool HandleConnect(MessageObject* notice);
    virtual bool HandleDisconnect(MessageObject* notice);
    virtual bool OnSendFailed(MessageObject* notice);
    virtual bool OnHeartbeatMessage(MessageObject* message);
    // Builds a stack for an outgoing connection (no handle, no listener) or for a socket a
    // listener accepted; null when none could be built and started, or when the listener is
    // full. A refused accepted handle stays with the caller.
    virtual StackElement* CreateConnection(intptr_t handle, ProtocolServer* listener);
    // Why no stack built from the URL could ever work (the modules in an order that cannot
    // carry a message); empty when one could, or when the URL is empty.
    std::string GetUrlRefusal();
    virtual StackElement* BuildStack(intptr_t handle, ProtocolServer* listener);
    virtual bool AddConnection(ConnectionId id, StackCookieJar* jar, StackElement* top);
    virtual bool QueueConnectionEvent(ConnectionId id);
    virtual bool SendOutboundHeartbeat();
    virtual bool OnNewConnection(MessageObject* notice);

    bool HasConnection(ConnectionId id);
    bool IsConnected(ConnectionId id);
    bool CloseThis(ConnectionId id);
    // Makes the stack raise its disconnect notice as if the peer had closed; id 0: every stack.
    bool ForceDisconnect(ConnectionId id);
    // What the top element of every stack calls with each received message and notice. False:
    // the message was not taken and stays with the caller; such messages are counted and told in
    // one line at the endpoint's end.
    bool DeliverMessage(MessageObject* message);
    bool QueueMessage(MessageObject* message, bool front);

    // The caller keeps its message; a packed copy goes down the stack.
    bool Send(ConnectionId id, MessageObject* message, bool synch);
    // Returns how many connections were tried.
    int32_t SendToAll(MessageObject* message, bool synch);
    // Id 0: every connection. flag set: asynchronous.
    bool SendMessage(MessageObject* message, ConnectionId id, int flag);
    // Files the transaction (taking the entry only when filed), then sends the request; a request
    // that cannot be sent deactivates its transaction at once.
    bool PostSendTransaction(bool flag, MessageObject* message, ConnectionId id,
                             std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds);
    bool SendTransaction(MessageObject* message, ConnectionId id, std::unique_ptr<DispatchEntry>&& entry,
                         int32_t timeoutSeconds);

    // The heartbeat monitor's routine.
    void CheckHeartbeats();

    DispatchEntry& GetDeliveryEntry() { return deliveryEntry_; }

protected:
    // The dispatch hook of clients and servers: sends an outbound heartbeat to every connection
    // instead of dispatching it (false); true for any other message.
    bool SendsOutboundHeartbeat(MessageObject* message);
    // The element a filter or builder module names, made below upper (taken only when made);
    // null, logged, for an unknown name.
    virtual std::unique_ptr<StackElement> CreateStackElement(const std::string& name,
                                                             const ModuleToken* token,
                                                             std::unique_ptr<StackElement>& upper);
    // The transport a protocol module names (taking upper only when made); null for an unknown
    // name. With a handle, for the socket a listener accepted.
    virtual std::unique_ptr<StackElement> CreateProtocol(const std::string& name, intptr_t handle,
                                                         const ModuleToken* token,
                                                         std::unique_ptr<StackElement>& upper,
                                                         ProtocolServer* listener, int32_t writeTimeoutMs);

    bool HandleDisconnectNotice(MessageObject* notice);
    // The window received messages go to, or null; owners post their own notices to it too.
    MessageWindow* GetWindow() const { return window_.Get(); }
    // Whether the endpoint was made for a window, even one that has gone since: its messages are
    // then the window's, never the dispatcher's.
    bool HasWindow() const { return window_ || window_.Expired(); }
    KQLocal_Lock& GetNameLock() { return nameLock_; }
    KQLocal_Lock& GetMapLock() { return mapLock_; }
    // The first connection of the map, or 0.
    ConnectionId FirstConnectionId();
    // Stops heartbeats and the dispatcher thread; for destructors, so that no routine runs on a
    // half-destroyed endpoint.
    void StopActivity();

private:
    using ConnectionMap = std::map<ConnectionId, std::unique_ptr<ConnectionRecord>>;

    void Initialise(const char* url);
    void RegisterOwnHandlers();
    void UnregisterOwnHandlers();
    void GeneratorTimeout();
    ConnectionRecord* FindRecord(ConnectionId id);
    // Under the map lock: hands a packed copy to the connection's stack.
    bool SendPackedLocked(ConnectionId id, const StreamPtr& copy, bool synch);
    // Sends an already packed copy down one stack; a refusal force-disconnects it.
    bool SendCopy(ConnectionId id, ConnectionRecord& record, const StreamPtr& copy, bool synch);
    std::string GetTextOf(ConnectionRecord& record);
    // An attempt is a stack built and started whose session notice has not been filed: kept by
    // its top element under its transport's id until the notice is filed, its session fails or
    // the endpoint closes it.
    void FileAttempt(ConnectionId id, StackElement* top);
    void ForgetAttempt(ConnectionId id);
    // To the window, or to the dispatcher of an endpoint without one; false when refused.
    bool HandOn(MessageObject* message);
    // Logs how many received messages were refused since the last time, if any.
    void TellUndelivered();

    KQLocal_Lock nameLock_;
    std::atomic<int32_t> writeTimeoutMs_{kDefaultWriteTimeoutMs};
    std::atomic<int32_t> generatorInterval_{0};
    std::atomic<int32_t> monitorInterval_{0};
    std::string name_;
    TimerAdaptor<BasicConnection> monitorTimer_;
    TimerAdaptor<BasicConnection> generatorTimer_;
    std::atomic<bool> sessionRequired_;
    ConnectionMap connections_;
    KQLocal_Lock mapLock_;
    // Nothing but the endpoint closes an attempt, which no map holds yet. Taken after the map
    // lock, or alone.
    KQLocal_Lock attemptLock_;
    std::map<ConnectionId, StackElement*> attempts_;
    // Attempts closed before their notice came: the notice, still on its way, files nothing.
    std::set<ConnectionId> closedAttempts_;
    platform::Guarded<MessageWindow> window_;
    RegularDispatchEntry<BasicConnection, MessageObject*> deliveryEntry_;
    // Shared with the transports of its stacks, which may report after their close has returned.
    std::shared_ptr<EndpointPresence> presence_ = std::make_shared<EndpointPresence>();
    std::atomic<int32_t> connectionTimeoutMs_{kDefaultConnectionTimeoutMs};
    MessageTypeRegistry controlRegistry_;
    std::atomic<bool> plainFallback_{false};
    std::atomic<uint64_t> undelivered_{0};
    // The type (high half) and command of the last message refused.
    std::atomic<uint64_t> lastUndelivered_{0};
};

} // namespace TheTovrik
