#include "platform/gui/ProfileStore.h"

#include <atomic>

namespace TheTovrik::platform {

namespace {
std::atomic<ProfileStore*> currentStore{nullptr};
} // namespace

ProfileStore* GetProfileStore() {
    return currentStore.load(std::memory_order_acquire);
}

void SetProfileStore(ProfileStore* store) {
    currentStore.store(store, std::memory_order_release);
}

} // namespace TheTovrik::platform
