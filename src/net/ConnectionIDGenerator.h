#pragma once

#include "net/ConnectionId.h"
#include "util/Locks.h"

#include <cstdint>

namespace TheTovrik {

// Hands every transport of the process its ConnectionId: 1, 2, 3, ... in the order the
// transports are made, so 0 never names a connection. One per process, through
// Singleton<ConnectionIDGenerator>.
class ConnectionIDGenerator {
public:
    ConnectionIDGenerator() = default;
    ConnectionIDGenerator(const ConnectionIDGenerator&) = delete;
    ConnectionIDGenerator& operator=(const ConnectionIDGenerator&) = delete;

    ConnectionId Next();

private:
    KQLocal_Lock lock_;
    uint64_t counter_ = 0;
};

} // namespace TheTovrik
