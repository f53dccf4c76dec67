/*
 * Reads an application's profile strings and the current user's binary values, and picks the
 * profile store that GUI code works with. A string lookup joins the stored profile key and the
 * section into one key path, then searches the user's settings before the machine's. The binary
 * calls take a complete key path from the caller and leave the profile key out of it.
 */
#include "platform/gui/SettingsProfileStore.h"
#include "platform/RegistryCodes.h"
#include "platform/SettingsAccess.h"
#include "platform/SettingsStore.h"

#include <utility>

namespace TheTovrik::platform {

SettingsProfileStore::SettingsProfileStore(std::string profileKeyPath)
    : profileKeyPath_(std::move(profileKeyPath)) {}

std::optional<std::string> SettingsProfileStore::GetProfileString(std::string_view section,
                                                                  std::string_view entry,
                                                                  std::string_view defaultValue) {
    // With no profile key the answer is nullopt and not the default, so a caller can tell a
    // missing profile from a missing value.
    if (profileKeyPath_.empty())
        return std::nullopt;
    std::string keyPath = profileKeyPath_;
    // Profile key A\B with section C is read at A\B\C; an empty section reads A\B itself.
    if (!section.empty())
        keyPath += '\\' + std::string(section);
    std::optional<SettingsValue> value = QueryUserThenMachine(keyPath, entry, IsTextValue);
    return value ? TextOf(*value) : std::string(defaultValue);
}

std::optional<std::vector<uint8_t>> SettingsProfileStore::GetUserBinary(std::string_view keyPath,
                                                                        std::string_view valueName) {
    std::optional<SettingsValue> value = QuerySetting(kHKeyCurrentUser, keyPath, valueName);
    // A value stored under another type counts as absent.
    if (!value || value->type != RegType::Binary)
        return std::nullopt;
    return std::vector<uint8_t>(value->data.begin(), value->data.end());
}

bool SettingsProfileStore::SetUserBinary(std::string_view keyPath, std::string_view valueName,
                                         std::span<const uint8_t> bytes) {
    return WriteUserSetting(keyPath, valueName, RegType::Binary, bytes.data(), bytes.size());
}

ProfileStore* GetProfileStore() {
    // Asked on each call, so a store installed later takes over from the fallback.
    if (ProfileStore* store = GetInstalledProfileStore())
        return store;
    // The settings store itself, without an application profile until the application installs
    // one that names its profile key.
    static SettingsProfileStore settingsOnly;
    // The fallback is built on first use and lives until the program ends; the caller must not
    // delete it.
    return &settingsOnly;
}

} // namespace TheTovrik::platform
