#pragma once

#include "platform/gui/ProfileStore.h"

#include <string>

namespace TheTovrik::platform {

// The GUI services' view of the settings store. Profile values live in sections (sub keys) of the
// application's profile key and are read from the current user's root, falling back to the
// machine's; binary values are read and written under the current user's root.
class SettingsProfileStore final : public ProfileStore {
public:
    // An empty profile key means there is no application profile.
    explicit SettingsProfileStore(std::string profileKeyPath = {});

    std::optional<std::string> GetProfileString(std::string_view section, std::string_view entry,
                                                std::string_view defaultValue) override;
    std::optional<std::vector<uint8_t>> GetUserBinary(std::string_view keyPath,
                                                      std::string_view valueName) override;
    bool SetUserBinary(std::string_view keyPath, std::string_view valueName,
                       std::span<const uint8_t> bytes) override;

private:
    std::string profileKeyPath_;
};

// The store in use: the one installed, else the settings store without an application profile.
ProfileStore* GetProfileStore();

} // namespace TheTovrik::platform
