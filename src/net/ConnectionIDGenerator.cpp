/*
 * Issues ids under a lock, so concurrent callers never share one.
 */
#include "net/ConnectionIDGenerator.h"

namespace TheTovrik {

ConnectionId ConnectionIDGenerator::Next() {
    KQLock_Guard guard(lock_);
    return ConnectionId(++counter_);
}

} // namespace TheTovrik
