/*
 * Builds a bare control message and ties it to its connection.
 */
#include "net/LowLevelProtocolMsg.h"

namespace TheTovrik {

LowLevelProtocolMsg::LowLevelProtocolMsg(int32_t type, ConnectionId connectionId)
    : MessageObject(type, 0, kVersion, true) {
    SetConnectionId(connectionId);
}

} // namespace TheTovrik
