#pragma once

#include "net/ConnectionId.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace TheTovrik {
class BasicConnection;
class MessageObject;
} // namespace TheTovrik

namespace TheTovrik::testing {

// Sends an endpoint's messages from its dispatcher thread. A write's completion goes back to the
// thread that issued it, through that thread's task queue; a test thread never runs its queue, so
// a write it issued would never complete (its operation and write slot stay taken). Messages are
// queued here from any thread and sent, in order, when the dispatcher takes the trigger notice.
class QueuedSender {
public:
    // A local notice type of this class; it never leaves the process.
    static constexpr int32_t kSendQueuedType = 20001;

    // Registers the trigger's handler with the endpoint's dispatcher; the endpoint must outlive
    // its dispatcher thread's use of it, so owners shut the endpoint down before destroying this.
    explicit QueuedSender(BasicConnection& endpoint);
    ~QueuedSender();
    QueuedSender(const QueuedSender&) = delete;
    QueuedSender& operator=(const QueuedSender&) = delete;

    // Packs the message and queues a copy; false when the dispatcher no longer takes notices.
    bool Send(ConnectionId id, MessageObject& message);
    // Called on the dispatcher thread with each message as it is handed to the transport (empty:
    // none): when a message leaves the server, apart from the time it waited here.
    using WriteObserver = std::function<void(const MessageObject&)>;
    void SetWriteObserver(WriteObserver observer);
    // Sends what is queued, on the dispatcher thread: also from a handler that holds it.
    void Flush();

private:
    bool OnSendQueued(MessageObject* notice);

    BasicConnection& endpoint_;
    std::mutex lock_;
    std::deque<std::pair<ConnectionId, std::unique_ptr<MessageObject>>> queue_;
    WriteObserver written_;
};

} // namespace TheTovrik::testing
