#pragma once

#include "platform/Guarded.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class MessageObject;

// The window of the GUI thread to which an endpoint hands its received messages. The GUI layer
// implements it over its windows; the network layer knows no more of them than this. Endpoints
// hold it through a Guarded handle: the window may go before the endpoint does. A window goes on
// its own thread only once no endpoint is running that might still post to it.
class MessageWindow : public virtual platform::GuardedTarget {
public:
    // The window message that announces one received MessageObject to the window's thread.
    static constexpr uint32_t kReceivedMessage = 0x2B10;

    virtual ~MessageWindow() = default;
    // Queues the message for the window's thread, which dispatches it there. Never blocks. True
    // when the window took the message; false when it is gone, the message left with the caller.
    virtual bool PostReceived(std::unique_ptr<MessageObject>& message) = 0;
};

} // namespace TheTovrik
