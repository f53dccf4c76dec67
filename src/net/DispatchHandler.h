#pragma once

#include "net/MessageDispatcher.h"

namespace TheTovrik {

// Owns the dispatcher of an endpoint and may hold back queued messages before they are
// dispatched (the heartbeat fan-out of clients and servers).
class DispatchHandler {
public:
    // The dispatcher of a DispatchHandler: asks the handler's hook before dispatching a queued
    // message.
    class HookedMessageDispatcher final : public MessageDispatcher {
    public:
        explicit HookedMessageDispatcher(DispatchHandler* handler);
        ~HookedMessageDispatcher() override;

    protected:
        bool Process(MessageObject* message) override;

    private:
        bool ProcessItem(MessageObject* message);

        DispatchHandler* handler_;
    };

    DispatchHandler();
    virtual ~DispatchHandler();
    DispatchHandler(const DispatchHandler&) = delete;
    DispatchHandler& operator=(const DispatchHandler&) = delete;

    // False: the message is not dispatched and the queue deletes it.
    virtual bool DispatchHook(MessageObject* message);

    HookedMessageDispatcher& GetDispatcher() { return dispatcher_; }

private:
    HookedMessageDispatcher dispatcher_;
};

} // namespace TheTovrik
