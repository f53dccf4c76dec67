/*
 * Hands messages from any thread to the dispatcher thread through a locked queue. Send stores a
 * packed copy and posts a trigger, whose handler calls Flush to write out whatever is queued; a
 * later trigger may therefore find the queue empty.
 */
#include "support/QueuedSender.h"

#include "net/BasicConnection.h"
#include "net/MessageObject.h"
#include "net/RegularDispatchEntry.h"

namespace TheTovrik::testing {

QueuedSender::QueuedSender(BasicConnection& endpoint) : endpoint_(endpoint) {
    endpoint_.GetDispatcher().RegisterHandler(
        kSendQueuedType, 0,
        std::make_unique<RegularDispatchEntry<QueuedSender, MessageObject*>>(this, &QueuedSender::OnSendQueued));
}

QueuedSender::~QueuedSender() {
    endpoint_.GetDispatcher().UnregisterHandler(kSendQueuedType, 0);
}

bool QueuedSender::Send(ConnectionId id, MessageObject& message) {
    message.Pack();
    {
        std::lock_guard guard(lock_);
        queue_.emplace_back(id, std::make_unique<MessageObject>(message));
    }
    auto trigger = std::make_unique<MessageObject>(kSendQueuedType, 0, 0, true);
    if (!endpoint_.PostToDispatcher(trigger.get()))
        return false;
    // Ownership passes on only once the post has succeeded; after a refusal the unique_ptr still
    // deletes the trigger.
    trigger.release();
    return true;
}

void QueuedSender::SetWriteObserver(WriteObserver observer) {
    std::lock_guard guard(lock_);
    written_ = std::move(observer);
}

bool QueuedSender::OnSendQueued(MessageObject*) {
    Flush();
    return false;
}

void QueuedSender::Flush() {
    std::deque<std::pair<ConnectionId, std::unique_ptr<MessageObject>>> queued;
    WriteObserver written;
    {
        std::lock_guard guard(lock_);
        // Taking the whole queue under the lock lets the observer and the sends run without it, so
        // an observer may call Send without deadlocking on this non-recursive mutex.
        queued.swap(queue_);
        written = written_;
    }
    for (auto& [id, message] : queued) {
        // Noted before the write: the send delivers it to a local peer and wakes that, so after
        // it the message may have been read already.
        if (written)
            written(*message);
        endpoint_.SendMessage(message.get(), id, 0);
    }
}

} // namespace TheTovrik::testing
