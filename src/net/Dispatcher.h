#pragma once

#include "net/DispatchEntryBase.h"
#include "net/MessageObject.h"
#include "net/ObjectId.h"
#include "util/EventQueue.h"
#include "util/Locks.h"
#include "util/TimerAdaptor.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace TheTovrik {

using DispatchEntry = DispatchEntryBase<MessageObject*>;

// The queue thread of a connection endpoint. Routes every message, in this order, to the pending
// transaction with the message's transaction id, to the entries of its (type, command), and only
// when no entry exists for that pair, to the entries of its type with any command and then to the
// default entry. Pending transactions time out: every two seconds those past their deadline are
// completed without a reply.
//
// Every callback returns true when it kept the message (and now owns it), false when the caller
// is to delete it. Callbacks run with no lock of the dispatcher held, so they may register,
// unregister, add and cancel transactions and post messages.
class Dispatcher : public EventQueue<MessageObject*> {
public:
    static constexpr uint32_t kAnyCommand = 0xFFFFFFFF;
    static constexpr uint32_t kTimeoutCheckSeconds = 2;
    static constexpr const char* kTimeoutTimerName = "Dispatcher TranTimeoutTimer";

    // Starts the queue thread and the time-out check.
    Dispatcher();
    // Pending transactions are removed without being called.
    ~Dispatcher() override;

    // Takes the entry (and moves from it) only when no active entry holds the key; a refused
    // entry stays with the caller. An inactive entry of the key is replaced.
    bool RegisterHandler(uint32_t type, uint32_t command, std::unique_ptr<DispatchEntry>&& entry);
    bool RegisterAnyCommand(uint32_t type, std::unique_ptr<DispatchEntry>&& entry);
    // Deactivates: the entry stays filed until its key is registered again, so a dispatch loop
    // that is calling it can never see it deleted.
    bool UnregisterHandler(uint32_t type, uint32_t command);
    bool UnregisterAnyCommand(uint32_t type);

    // Called last, for messages no entry exists for; owned by the dispatcher.
    void SetDefaultEntry(std::unique_ptr<DispatchEntry> entry);
    bool HasDefaultEntry();

    // Files the entry that receives the reply with this id, or no message (null) when the reply
    // has not come within timeoutSeconds (0: never times out). Takes the entry only when no active
    // one holds the key. Must precede the sending of the request, so that a fast reply finds it.
    bool AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds,
                        uint32_t sequence);
    // Removes the deadline and erases (erase) or deactivates the entry; the entry is not called.
    bool CancelTransaction(const ObjectId& id, bool erase, uint32_t sequence);
    // Completes the transaction at once: the entry is removed and, when call is set, invoked
    // with no message.
    virtual void CompleteTransaction(const ObjectId& id, bool call);
    // Completes every transaction whose deadline is earlier than now (every one when now is 0)
    // with CompleteTransaction(id, status).
    void ExpireTransactions(int64_t now, bool status);

    virtual bool Dispatch(MessageObject* message);

    using EventQueue<MessageObject*>::Shutdown;
    // Also ends the time-out check, whose routine runs in the queue thread.
    bool Shutdown(bool drain, int64_t timeoutMs) override;

    // The seconds of the deadline clock; never 0, which ExpireTransactions takes for "all".
    static int64_t NowSeconds();

protected:
    struct DeferStart {};
    // For subclasses: they call StartDispatcher at the end of their own constructor and
    // StopDispatcher first in their destructor, so the thread never sees a half-built object.
    explicit Dispatcher(DeferStart);
    void StartDispatcher();
    void StopDispatcher();

    bool Process(MessageObject* message) override;
    std::string DescribeItem(MessageObject* message) override;

    virtual bool ContinueAfter(bool handled);
    virtual bool DispatchToHandlers(MessageObject* message, bool& handled, bool& stop);
    virtual bool DispatchToTransaction(MessageObject* message, bool& handled, bool& stop);
    virtual bool DispatchAnyCommand(MessageObject* message, bool& handled, bool& stop);
    virtual void OnUnhandled(MessageObject* message, bool stop);
    virtual void BeforeInvoke(MessageObject* message);

    // The handler loop over every sequence of {type, command}; true when an entry exists.
    bool DispatchHandlerKey(uint32_t type, uint32_t command, MessageObject* message, bool invoke,
                            bool& handled, bool& stop);
    // The transaction loop: each entry found is taken out of the map before it is called, so a
    // transaction is answered at most once.
    // Calls an active entry and says whether dispatching goes on.
    void InvokeEntry(DispatchEntry& entry, MessageObject* message, bool& handled, bool& stop);
    bool DispatchTransactionKey(const ObjectId& id, MessageObject* message, bool invoke, bool& handled,
                                bool& stop);

private:
    using HandlerKey = std::tuple<uint32_t, uint32_t, uint32_t>;
    using TransactionKey = std::pair<ObjectId, uint32_t>;

    void OnTimeoutTimer();
    // Under the transaction lock.
    bool RemoveTransaction(const ObjectId& id, bool erase, uint32_t sequence);

    // The handlers as a dispatch finds them: sorted by key, read without the lock. Each
    // registration publishes a new one; the old ones stay until the dispatcher goes, since a
    // dispatch on another thread may still be reading them (registrations are few, mostly at
    // start-up).
    using HandlerSnapshot = std::vector<std::pair<HandlerKey, DispatchEntry*>>;
    // Under the handler lock.
    void PublishHandlersLocked();

    KQLocal_Lock handlerLock_;
    KQLocal_Lock transactionLock_; // the transaction map and the deadlines
    std::unique_ptr<DispatchEntry> defaultEntry_;
    using Handlers = std::map<HandlerKey, std::unique_ptr<DispatchEntry>>;
    Handlers handlers_;
    std::atomic<const HandlerSnapshot*> handlerSnapshot_{nullptr};
    std::vector<std::unique_ptr<const HandlerSnapshot>> snapshots_;
    std::map<TransactionKey, std::unique_ptr<DispatchEntry>> transactions_;
    std::map<ObjectId, int64_t> deadlines_;
    TimerAdaptor<Dispatcher> timeoutTimer_;
    bool started_ = false;
};

} // namespace TheTovrik
