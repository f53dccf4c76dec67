#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// What the GUI services read from and write to the settings store: the application profile and
// binary values under the current user's root.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // std::nullopt when there is no application profile: the caller then uses its built-in
    // values. A missing entry gives the default.
    virtual std::optional<std::string> GetProfileString(std::string_view section, std::string_view entry,
                                                        std::string_view defaultValue) = 0;
    // std::nullopt when the key or the value cannot be read.
    virtual std::optional<std::vector<uint8_t>> GetUserBinary(std::string_view keyPath,
                                                              std::string_view valueName) = 0;
    // Creates the key when missing.
    virtual bool SetUserBinary(std::string_view keyPath, std::string_view valueName,
                               std::span<const uint8_t> bytes) = 0;
};

// Installs a store (null goes back to the default, GetProfileStore in SettingsProfileStore.h).
// The caller keeps it alive while installed.
void SetProfileStore(ProfileStore* store);
// The store installed; null when none is.
ProfileStore* GetInstalledProfileStore();

} // namespace TheTovrik::platform
