#pragma once

#include <cstdint>

namespace TheTovrik {

// One accepted connection waiting in a listener's queue. It owns the handle until it is taken:
// an item dropped with the queue closes its handle, so no descriptor leaks.
class ProtocolListener {
public:
    explicit ProtocolListener(intptr_t handle) : handle_(handle) {}
    ~ProtocolListener();
    ProtocolListener(const ProtocolListener&) = delete;
    ProtocolListener& operator=(const ProtocolListener&) = delete;

    intptr_t GetHandle() const { return handle_; }
    // Hands the handle over; the item no longer closes it.
    intptr_t TakeHandle();

private:
    intptr_t handle_;
};

} // namespace TheTovrik
