/*
 * An item closes the handle it still holds when destroyed; TakeHandle leaves 0, which the
 * destructor skips.
 */
#include "net/ProtocolListener.h"

#include "platform/Sockets.h"

namespace TheTovrik {

ProtocolListener::~ProtocolListener() {
    if (handle_ > 0)
        platform::CloseSocket(static_cast<int>(handle_));
}

intptr_t ProtocolListener::TakeHandle() {
    const intptr_t handle = handle_;
    handle_ = 0;
    return handle;
}

} // namespace TheTovrik
