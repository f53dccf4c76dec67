/*
 * Forms the end of the receive path: it hands each arriving message to the delivery entry and
 * turns connection events and failed writes into messages that take the same route. DataForward is
 * the common exit, and its result says whether the entry kept the message. It also refreshes the
 * heartbeat time kept in the cookie jar.
 */
#include "net/EndPointAdaptor.h"

#include "net/MessageTypes.h"
#include "platform/WallClock.h"
#include "util/Logger.h"

#include <string>
#include <utility>

namespace TheTovrik {

EndPointAdaptor::ConnectMessage::ConnectMessage(EndPointAdaptor* adaptor, StackCookieJar* cookieJar)
    : MessageObject(MessageType::kSessionEstablished, 0, 0, true), adaptor_(adaptor), cookieJar_(cookieJar) {}

// The entry is held by reference and must outlive the adaptor.
EndPointAdaptor::EndPointAdaptor(DispatchEntryBase<MessageObject*>& deliveryEntry,
                                 std::unique_ptr<StackCookieJar> jar)
    : StackElement(std::move(jar)), deliveryEntry_(deliveryEntry) {}

// The first message of each received block reads the (cheap) clock; the jar (with
// its lock) is touched once a second at most.
void EndPointAdaptor::StampHeartbeat(uint64_t block) {
    heartbeatBlock_.store(block, std::memory_order_relaxed);
    const auto seconds = static_cast<uint32_t>(platform::GetWallClock().NowCoarseUtcMs() / 1000);
    // The exchange picks one winner among threads. With 100 stored and 101 now, the first gets 100
    // back and goes on to the jar; the next gets 101 and leaves.
    if (lastHeartbeat_.load(std::memory_order_relaxed) == seconds ||
        lastHeartbeat_.exchange(seconds) == seconds)
        return;
    // The seconds themselves travel in the pointer; it is not an address to follow.
    if (!GetCookieJar().Change(StackCookie::kLastHeartbeat, reinterpret_cast<void*>(uintptr_t{seconds}),
                               true))
        KQ_LOG(LogId::MessagingTrace, "EndPointAdaptor: Change Cookie for KQ_LastHeartbeat falied");
}

bool EndPointAdaptor::DataForward(std::unique_ptr<NetworkStream> stream, bool) {
    RefreshHeartbeat();
    MessageObject* message = AsMessage(stream.get());
    if (!message)
        return false;
    if (deliveryEntry_.Invoke(message)) {
        // Invoke returned true, so the entry owns the message and may have deleted it already;
        // release only lets go of the pointer.
        stream.release();
        return true;
    }
    // The connection counts what it refused and tells it once.
    return false;
}

void EndPointAdaptor::StampNotice(MessageObject& message, ConnectionId connectionId) {
    message.SetConnectionId(connectionId);
    message.SetSender(GetName().c_str());
    message.SetKind(MessageKind::Inbound);
    message.SetProtocolServer(static_cast<uint32_t>(GetCookieValue(StackCookie::kProtocolSvr)));
}

bool EndPointAdaptor::RaiseNotice(int32_t type, ConnectionId connectionId) {
    auto notice = std::make_unique<MessageObject>(type, 0, 0, true);
    StampNotice(*notice, connectionId);
    return DataForward(std::move(notice), true);
}

bool EndPointAdaptor::OnConnect(ConnectionId connectionId) {
    // Kept for OnDisconnect, which gets no id of its own.
    SetConnectionId(connectionId);
    auto notice = std::make_unique<ConnectMessage>(this, &GetCookieJar());
    StampNotice(*notice, connectionId);
    return DataForward(std::move(notice), true);
}

bool EndPointAdaptor::OnSessionFailed(ConnectionId connectionId) {
    return RaiseNotice(MessageType::kSessionFailed, connectionId);
}

bool EndPointAdaptor::OnDisconnect() {
    return RaiseNotice(MessageType::kDisconnectNotice, GetConnectionId());
}

void EndPointAdaptor::DataForwardAux(std::unique_ptr<NetworkStream>, bool) {}

void EndPointAdaptor::RetypeFailedWrite(MessageObject& message) {
    // Saved before SetType overwrites it: a message of type 40 leaves with failed type 40 and type
    // kSendFailed.
    message.SetFailedType(message.GetType());
    message.SetSender(GetName().c_str());
    message.SetType(MessageType::kSendFailed);
}

void EndPointAdaptor::WriteCompleted(StreamPtr stream, int code) {
    MessageObject* message = AsMessage(stream.Raw());
    if (code != kWriteFailed || !message)
        return;
    RetypeFailedWrite(*message);
    // The sender may still hold the message it wrote: the connection gets a copy.
    DataForward(std::make_unique<MessageObject>(*message), true);
}

void EndPointAdaptor::WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code) {
    MessageObject* message = AsMessage(stream.get());
    if (code != kWriteFailed || !message)
        return;
    RetypeFailedWrite(*message);
    // Solely owned here, so the message itself goes on without a copy.
    DataForward(std::move(stream), true);
}

} // namespace TheTovrik
