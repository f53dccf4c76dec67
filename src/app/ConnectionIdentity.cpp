/*
 * Keeps the default connection in one atomic pointer; the release store and acquire load let a
 * reader see everything written to the object before it was installed.
 */
#include "app/ConnectionIdentity.h"

#include <atomic>

namespace TheTovrik {

namespace {

std::atomic<const ConnectionIdentity*> defaultConnection{nullptr};

} // namespace

const ConnectionIdentity* ConnectionIdentity::GetDefault() {
    return defaultConnection.load(std::memory_order_acquire);
}

void ConnectionIdentity::SetDefault(const ConnectionIdentity* connection) {
    defaultConnection.store(connection, std::memory_order_release);
}

} // namespace TheTovrik
