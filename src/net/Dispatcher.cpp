/*
 * Finds the callback for each queued message and runs it. Registration edits the handler map under
 * handlerLock_ and then publishes a sorted snapshot, which dispatching searches without the lock.
 * Transactions are instead moved out of their map under transactionLock_ and invoked after its
 * release. The time-out sweep uses the same transaction loop with a null message. The thread must
 * be started before the time-out check is scheduled on it, and the check is cancelled before the
 * thread is stopped.
 */
#include "net/Dispatcher.h"

#include "platform/Clock.h"
#include "util/TimerThread.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace TheTovrik {

Dispatcher::Dispatcher() : Dispatcher(DeferStart{}) {
    StartDispatcher();
}

Dispatcher::Dispatcher(DeferStart)
    : EventQueue<MessageObject*>(0, kNoCom),
      timeoutTimer_(this, &Dispatcher::OnTimeoutTimer, kTimeoutTimerName, true, false) {}

Dispatcher::~Dispatcher() {
    StopDispatcher();
    // Inside the destructor this reaches our own CompleteTransaction, which calls nobody.
    ExpireTransactions(0, false);
}

void Dispatcher::StartDispatcher() {
    if (started_)
        return;
    started_ = true;
    Start();
    // The check runs as a task of the queue thread, which waits alertably between messages.
    TimerThread::Instance()->Schedule(&timeoutTimer_, kTimeoutCheckSeconds, 0, GetThreadId());
}

// Runs twice for a subclass object, once from the subclass destructor and again from ~Dispatcher,
// so both steps must tolerate repetition.
void Dispatcher::StopDispatcher() {
    TimerThread::Instance()->Cancel(&timeoutTimer_, TimerThreadInterface::kDefaultCancelWait);
    StopBeforeDestruction(kDefaultShutdownMs);
}

bool Dispatcher::Shutdown(bool drain, int64_t timeoutMs) {
    TimerThread::Instance()->Cancel(&timeoutTimer_, TimerThreadInterface::kDefaultCancelWait);
    return EventQueue<MessageObject*>::Shutdown(drain, timeoutMs);
}

int64_t Dispatcher::NowSeconds() {
    return platform::GetClock().NowMs() / 1000 + 1;
}

bool Dispatcher::RegisterHandler(uint32_t type, uint32_t command, std::unique_ptr<DispatchEntry>&& entry) {
    if (!entry)
        return false;
    KQLock_Guard guard(handlerLock_);
    // Sequence 0 is the sole one filed here, so a type and command pair holds one entry at most.
    const HandlerKey key{type, command, 0};
    auto it = handlers_.find(key);
    if (it != handlers_.end()) {
        if (it->second->IsActive())
            return false;
        handlers_.erase(it);
    }
    handlers_.emplace(key, std::move(entry));
    PublishHandlersLocked();
    return true;
}

// The map iterates in key order, so the vector comes out sorted, as the binary search in
// DispatchHandlerKey requires. It holds plain pointers; handlers_ keeps ownership.
void Dispatcher::PublishHandlersLocked() {
    auto snapshot = std::make_unique<HandlerSnapshot>();
    snapshot->reserve(handlers_.size());
    for (const auto& [key, entry] : handlers_)
        snapshot->emplace_back(key, entry.get());
    // Pairs with the acquire load in DispatchHandlerKey: a thread that sees this pointer also sees
    // the filled vector.
    handlerSnapshot_.store(snapshot.get(), std::memory_order_release);
    snapshots_.push_back(std::move(snapshot));
}

bool Dispatcher::RegisterAnyCommand(uint32_t type, std::unique_ptr<DispatchEntry>&& entry) {
    return RegisterHandler(type, kAnyCommand, std::move(entry));
}

bool Dispatcher::UnregisterHandler(uint32_t type, uint32_t command) {
    KQLock_Guard guard(handlerLock_);
    auto it = handlers_.find(HandlerKey{type, command, 0});
    if (it == handlers_.end())
        return false;
    // No new snapshot is needed: the published one points to this same entry, and InvokeEntry
    // skips it once inactive.
    it->second->SetActive(false);
    return true;
}

bool Dispatcher::UnregisterAnyCommand(uint32_t type) {
    return UnregisterHandler(type, kAnyCommand);
}

void Dispatcher::SetDefaultEntry(std::unique_ptr<DispatchEntry> entry) {
    KQLock_Guard guard(handlerLock_);
    defaultEntry_ = std::move(entry);
}

bool Dispatcher::HasDefaultEntry() {
    KQLock_Guard guard(handlerLock_);
    return defaultEntry_ != nullptr;
}

bool Dispatcher::AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry,
                                int32_t timeoutSeconds, uint32_t sequence) {
    if (!entry)
        return false;
    KQLock_Guard guard(transactionLock_);
    const TransactionKey key{id, sequence};
    auto it = transactions_.find(key);
    if (it != transactions_.end()) {
        if (it->second->IsActive())
            return false;
        transactions_.erase(it);
    }
    transactions_.emplace(key, std::move(entry));
    // Deadlines are filed by id alone: a further sequence of the same id with a non-zero timeout
    // replaces the id's deadline, and a timeout of 0 leaves an earlier one standing.
    if (timeoutSeconds != 0)
        deadlines_[id] = NowSeconds() + static_cast<int64_t>(timeoutSeconds);
    return true;
}

bool Dispatcher::CancelTransaction(const ObjectId& id, bool erase, uint32_t sequence) {
    KQLock_Guard guard(transactionLock_);
    deadlines_.erase(id);
    return RemoveTransaction(id, erase, sequence);
}

// A deactivated entry keeps its place: a late reply takes it out uncalled and goes on to the
// handlers, and AddTransaction may replace it.
bool Dispatcher::RemoveTransaction(const ObjectId& id, bool erase, uint32_t sequence) {
    auto it = transactions_.find(TransactionKey{id, sequence});
    if (it == transactions_.end())
        return false;
    if (erase)
        transactions_.erase(it);
    else
        it->second->SetActive(false);
    return true;
}

void Dispatcher::CompleteTransaction(const ObjectId& id, bool call) {
    bool handled = false;
    bool stop = false;
    DispatchTransactionKey(id, nullptr, call, handled, stop);
}

void Dispatcher::ExpireTransactions(int64_t now, bool status) {
    // Ids are gathered first and completed after the lock is released, since a completion may run
    // a callback that adds or cancels transactions. An id already answered in between simply finds
    // no entry.
    std::vector<ObjectId> expired;
    {
        KQLock_Guard guard(transactionLock_);
        for (auto it = deadlines_.begin(); it != deadlines_.end();) {
            if (now == 0 || it->second < now) {
                expired.push_back(it->first);
                it = deadlines_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const ObjectId& id : expired)
        CompleteTransaction(id, status);
}

void Dispatcher::OnTimeoutTimer() {
    ExpireTransactions(NowSeconds(), true);
}

bool Dispatcher::Process(MessageObject* message) {
    return Dispatch(message);
}

std::string Dispatcher::DescribeItem(MessageObject* message) {
    return "MessageObject Type=" + std::to_string(message->GetType()) +
           " CMD=" + std::to_string(message->GetCmd());
}

bool Dispatcher::Dispatch(MessageObject* message) {
    bool handled = false;
    bool stop = false;
    const ObjectId& transactionId = message->GetTransactionId();
    if (!(transactionId.GetGuid().GetGuid() == platform::GUID{}))
        DispatchToTransaction(message, handled, stop);
    if (!handled) {
        bool found = DispatchToHandlers(message, handled, stop);
        if (!found && !handled)
            found = DispatchAnyCommand(message, handled, stop);
        // An inactive entry counts as found too: after UnregisterHandler, the pair's messages do
        // not fall through to the default entry.
        if (!found) {
            DispatchEntry* fallback;
            {
                KQLock_Guard guard(handlerLock_);
                fallback = defaultEntry_.get();
            }
            if (fallback)
                handled = fallback->Invoke(message);
        }
    }
    if (!handled)
        OnUnhandled(message, stop);
    return handled;
}

bool Dispatcher::ContinueAfter(bool) {
    return true;
}

bool Dispatcher::DispatchToHandlers(MessageObject* message, bool& handled, bool& stop) {
    return DispatchHandlerKey(static_cast<uint32_t>(message->GetType()),
                              static_cast<uint32_t>(message->GetCmd()), message, true, handled, stop);
}

bool Dispatcher::DispatchToTransaction(MessageObject* message, bool& handled, bool& stop) {
    // A copy, because the loop still needs the id after a callback that may have taken and deleted
    // the message.
    const ObjectId id = message->GetTransactionId();
    return DispatchTransactionKey(id, message, true, handled, stop);
}

bool Dispatcher::DispatchAnyCommand(MessageObject*, bool&, bool&) {
    return false;
}

void Dispatcher::OnUnhandled(MessageObject*, bool) {}

void Dispatcher::BeforeInvoke(MessageObject*) {}

bool Dispatcher::DispatchHandlerKey(uint32_t type, uint32_t command, MessageObject* message, bool invoke,
                                    bool& handled, bool& stop) {
    bool found = false;
    uint32_t sequence = 0;
    while (!stop) {
        // The latest handlers each time round: a call may have registered more.
        const HandlerSnapshot* handlers = handlerSnapshot_.load(std::memory_order_acquire);
        if (!handlers)
            return found;
        const auto sameKey = [&](HandlerSnapshot::const_iterator it) {
            return it != handlers->end() && std::get<0>(it->first) == type &&
                   std::get<1>(it->first) == command;
        };
        auto it =
            std::lower_bound(handlers->begin(), handlers->end(), HandlerKey{type, command, sequence},
                             [](const auto& filed, const HandlerKey& key) { return filed.first < key; });
        if (!sameKey(it))
            return found;
        found = true;
        sequence = std::get<2>(it->first);
        DispatchEntry* entry = it->second;
        // Entries are only ever added at sequence 0: when none follows this one now, none will be
        // there to look for after the call.
        const bool last = !sameKey(std::next(it));
        if (invoke)
            InvokeEntry(*entry, message, handled, stop);
        if (last || sequence == UINT32_MAX)
            break;
        ++sequence;
    }
    return found;
}

// An inactive entry leaves handled and stop as they were, so routing continues as if nobody had
// been called. Completions without a message skip BeforeInvoke.
void Dispatcher::InvokeEntry(DispatchEntry& entry, MessageObject* message, bool& handled, bool& stop) {
    if (!entry.IsActive())
        return;
    if (message)
        BeforeInvoke(message);
    handled = entry.Invoke(message);
    stop = !ContinueAfter(handled);
}

bool Dispatcher::DispatchTransactionKey(const ObjectId& id, MessageObject* message, bool invoke,
                                        bool& handled, bool& stop) {
    bool found = false;
    uint32_t sequence = 0;
    while (!stop) {
        std::unique_ptr<DispatchEntry> entry;
        {
            KQLock_Guard guard(transactionLock_);
            // The lower bound copes with gaps. With sequences 0 and 4 filed for an id, the search
            // from 0 finds 0, the one from 1 finds 4, and the one from 5 meets another id or the
            // end and finishes.
            auto it = transactions_.lower_bound(TransactionKey{id, sequence});
            if (it == transactions_.end() || !(it->first.first == id))
                return found;
            found = true;
            sequence = it->first.second;
            // Moved out before the erase below, which would otherwise destroy the entry.
            // CancelTransaction takes transactionLock_ again, so the lock has to be one its holder
            // can re-enter; it also drops the id's deadline.
            entry = std::move(it->second);
            CancelTransaction(id, true, sequence);
        }
        if (invoke)
            InvokeEntry(*entry, message, handled, stop);
        if (sequence == UINT32_MAX)
            break;
        ++sequence;
    }
    return found;
}

} // namespace TheTovrik
