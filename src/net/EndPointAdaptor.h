#pragma once

#include "net/DispatchEntryBase.h"
#include "net/MessageObject.h"
#include "net/StackElement.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TheTovrik {

// The top of every stack: hands each message that arrives from below to the connection, notes
// the time of the last arrival for the heartbeat monitor, and turns the stack's notices into
// control messages the connection receives like any other message.
class EndPointAdaptor : public StackElement {
public:
    // The notice of a new connected stack: names the adaptor and the cookie jar (neither owned),
    // under which the connection files the stack.
    class ConnectMessage : public MessageObject {
    public:
        ConnectMessage(EndPointAdaptor* adaptor, StackCookieJar* cookieJar);

        EndPointAdaptor* GetAdaptor() const { return adaptor_; }
        StackCookieJar* GetCookieJar() const { return cookieJar_; }

    private:
        EndPointAdaptor* adaptor_;
        StackCookieJar* cookieJar_;
    };

    // deliveryEntry (not owned) takes every message; it must outlive the stack.
    EndPointAdaptor(DispatchEntryBase<MessageObject*>& deliveryEntry, std::unique_ptr<StackCookieJar> jar);
    ~EndPointAdaptor() override = default;

    using StackElement::DataBack;
    bool DataForward(std::unique_ptr<NetworkStream> stream, bool synch) override;
    bool OnConnect(ConnectionId connectionId) override;
    bool OnSessionFailed(ConnectionId connectionId) override;
    bool OnDisconnect() override;
    void DataForwardAux(std::unique_ptr<NetworkStream> stream, bool synch) override;
    void WriteCompleted(StreamPtr stream, int code) override;
    void WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code) override;

private:
    // Stamps a notice of this stack: the id, the sender, inbound, the protocol server.
    void StampNotice(MessageObject& message, ConnectionId connectionId);
    bool RaiseNotice(int32_t type, ConnectionId connectionId);
    void RefreshHeartbeat() {
        const uint64_t block = ReceivedBlockScope::Current();
        if (block == 0 || heartbeatBlock_.load(std::memory_order_relaxed) != block)
            StampHeartbeat(block);
    }
    // Reads the clock for the first message of a received block (or one outside any block).
    void StampHeartbeat(uint64_t block);
    // The send-failure notice: the failed message retyped in place.
    void RetypeFailedWrite(MessageObject& message);

    DispatchEntryBase<MessageObject*>& deliveryEntry_;
    // What this adaptor last wrote to the cookie: within the same second the jar is left alone.
    std::atomic<uint32_t> lastHeartbeat_{0};
    // The received block whose first message read the clock: the rest of it takes that time.
    std::atomic<uint64_t> heartbeatBlock_{0};
};

} // namespace TheTovrik
