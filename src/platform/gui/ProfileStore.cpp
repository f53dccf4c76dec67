#include "platform/gui/ProfileStore.h"
#include "platform/gui/SettingsProfileStore.h"

#include <atomic>

namespace TheTovrik::platform {

namespace {
std::atomic<ProfileStore*> installedStore{nullptr};
} // namespace

ProfileStore* GetProfileStore() {
    if (ProfileStore* store = installedStore.load(std::memory_order_acquire))
        return store;
    // The settings store itself, without an application profile until the application installs
    // one that names its profile key.
    static SettingsProfileStore settingsOnly;
    return &settingsOnly;
}

void SetProfileStore(ProfileStore* store) {
    installedStore.store(store, std::memory_order_release);
}

} // namespace TheTovrik::platform
