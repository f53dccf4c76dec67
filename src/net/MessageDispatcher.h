#pragma once

#include "net/Dispatcher.h"

namespace TheTovrik {

// The dispatcher of every connection endpoint: adds the any-command entries and completes
// timed-out transactions through a queued type-3000 notice, so that a reply queued before the
// time-out is still dispatched first.
class MessageDispatcher : public Dispatcher {
public:
    MessageDispatcher();
    ~MessageDispatcher() override;

    // Posts the time-out notice instead of completing at once.
    void CompleteTransaction(const ObjectId& id, bool call) override;
    bool Dispatch(MessageObject* message) override;

    // The notice: a transactional message of type 3000 with the transaction's id and, as its
    // body, the call flag as a u32 in network order. The caller owns it.
    static std::unique_ptr<MessageObject> MakeTimeoutNotice(const ObjectId& id, bool call);

protected:
    explicit MessageDispatcher(DeferStart);

    bool DispatchAnyCommand(MessageObject* message, bool& handled, bool& stop) override;
};

} // namespace TheTovrik
