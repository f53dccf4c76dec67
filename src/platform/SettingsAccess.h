#pragma once

#include "platform/RegistryCodes.h"
#include "platform/SettingsFile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace TheTovrik::platform {

// A handle of the settings store, closed when it goes.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey();
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    RegKey& Handle() { return key_; }

private:
    RegKey key_ = 0;
};

bool IsDwordValue(const SettingsValue& value);
bool IsTextValue(const SettingsValue& value);
// A text value up to its first NUL.
std::string TextOf(const SettingsValue& value);

// One value of a key under a root; nothing when the key or the value is missing.
std::optional<SettingsValue> QuerySetting(RegKey root, std::string_view keyPath, std::string_view name);

// The user's value when it exists with an accepted type, else the machine's: how every profile
// read falls back to the machine-wide settings.
std::optional<SettingsValue> QueryUserThenMachine(std::string_view keyPath, std::string_view name,
                                                  const std::function<bool(const SettingsValue&)>& accept);

// Writes a value under the user root, creating the key.
bool WriteUserSetting(std::string_view keyPath, std::string_view name, uint32_t type, const void* data,
                      size_t size);

} // namespace TheTovrik::platform
