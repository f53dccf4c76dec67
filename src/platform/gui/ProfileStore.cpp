/*
 * Keeps the installed store in one atomic pointer; release and acquire let a reading thread see
 * what was written before installing.
 */
#include "platform/gui/ProfileStore.h"

#include <atomic>

namespace TheTovrik::platform {

namespace {
std::atomic<ProfileStore*> installedStore{nullptr};
} // namespace

void SetProfileStore(ProfileStore* store) {
    installedStore.store(store, std::memory_order_release);
}

ProfileStore* GetInstalledProfileStore() {
    return installedStore.load(std::memory_order_acquire);
}

} // namespace TheTovrik::platform
