#pragma once

#include "platform/Guarded.h"

#include <cstdint>

namespace TheTovrik {

// The window of the GUI thread to which an endpoint hands its received messages. The GUI layer
// implements it over its windows; the network layer knows no more of them than this. Endpoints
// hold it through a Guarded handle: the window may go before the endpoint does. A window goes on
// its own thread only once no endpoint is running that might still post to it.
class MessageWindow : public virtual platform::GuardedTarget {
public:
    // The window message that carries one received MessageObject in its WPARAM; the receiver
    // owns the message.
    static constexpr uint32_t kReceivedMessage = 0x2B10;

    virtual ~MessageWindow() = default;
    // Queues the message for the window's thread; false when the window is gone.
    virtual bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

} // namespace TheTovrik
