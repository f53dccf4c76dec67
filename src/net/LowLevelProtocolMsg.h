#pragma once

#include "net/ConnectionId.h"
#include "net/MessageObject.h"

namespace TheTovrik {

// A control message about one connection: the type, command 0, version 1, the header written.
class LowLevelProtocolMsg : public MessageObject {
public:
    static constexpr int32_t kVersion = 1;

    LowLevelProtocolMsg(int32_t type, ConnectionId connectionId);
};

} // namespace TheTovrik
