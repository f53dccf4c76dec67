/*
 * Keeps the process-wide tables behind the singleton template: instance entries and creation
 * locks, both keyed by type name and guarded by one map lock.
 */
#include "util/Singleton.h"

#include <map>
#include <memory>
#include <string>

namespace TheTovrik {

namespace {
struct RegistryState {
    std::mutex mapLock;
    std::map<std::string, SingletonEntry> entries;
    std::map<std::string, std::unique_ptr<std::recursive_mutex>> creationLocks;
};

RegistryState& State() {
    static auto* state = new RegistryState; // lives until the process ends, like the instances
    return *state;
}
} // namespace

SingletonRegistry& SingletonRegistry::Process() {
    static SingletonRegistry registry;
    return registry;
}

std::recursive_mutex& SingletonRegistry::CreationLock(const std::type_info& singletonType) {
    RegistryState& state = State();
    std::lock_guard lock(state.mapLock);
    auto& slot = state.creationLocks[singletonType.name()];
    if (!slot)
        slot = std::make_unique<std::recursive_mutex>();
    return *slot;
}

SingletonEntry& SingletonRegistry::Entry(const std::type_info& type) {
    RegistryState& state = State();
    std::lock_guard lock(state.mapLock);
    // The reference stays valid after the lock is released: std::map does not move its elements,
    // and nothing here erases one. mapLock does not cover the entry's fields; Singleton changes
    // them under the type's creation lock.
    return state.entries[type.name()];
}

} // namespace TheTovrik
