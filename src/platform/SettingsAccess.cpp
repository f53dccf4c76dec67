/*
 * Wraps the settings store's calls so that callers get a value or nothing instead of handles and
 * status codes. A read opens the key, queries the value and leaves OpenedKey to close the handle
 * on every way out, while a write goes to the user root in a single call. The type checks fit the
 * accept test of QueryUserThenMachine.
 */
#include "platform/SettingsAccess.h"

#include "platform/SettingsStore.h"

namespace TheTovrik::platform {

OpenedKey::~OpenedKey() {
    // Zero means no key was opened, so there is nothing to close.
    if (key_)
        SettingsStore::Instance().CloseKey(key_);
}

bool IsDwordValue(const SettingsValue& value) {
    return value.type == RegType::Dword && value.data.size() == 4;
}

bool IsTextValue(const SettingsValue& value) {
    return value.type == RegType::Sz || value.type == RegType::ExpandSz;
}

std::string TextOf(const SettingsValue& value) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return value.data.substr(0, value.data.find('\0'));
}

std::optional<SettingsValue> QuerySetting(RegKey root, std::string_view keyPath, std::string_view name) {
    SettingsStore& store = SettingsStore::Instance();
    OpenedKey key;
    SettingsValue value;
    if (store.OpenKey(root, keyPath, RegAccess::Read, key.Handle()) != RegStatus::Success ||
        store.QueryValue(key.Handle(), name, value) != RegStatus::Success)
        return std::nullopt;
    return value;
}

std::optional<SettingsValue> QueryUserThenMachine(std::string_view keyPath, std::string_view name,
                                                  const std::function<bool(const SettingsValue&)>& accept) {
    for (RegKey root : {kHKeyCurrentUser, kHKeyLocalMachine}) {
        // A user value that accept turns down does not hide the machine's: with IsDwordValue, a
        // user string is passed over and a four-byte machine Dword is returned.
        std::optional<SettingsValue> value = QuerySetting(root, keyPath, name);
        if (value && accept(*value))
            return value;
    }
    return std::nullopt;
}

bool WriteUserSetting(std::string_view keyPath, std::string_view name, uint32_t type, const void* data,
                      size_t size) {
    // One write of the file: each write is flushed to the disk, and a first start writes many.
    return SettingsStore::Instance().SetValueCreating(kHKeyCurrentUser, keyPath, name, type, data,
                                                      static_cast<uint32_t>(size)) == RegStatus::Success;
}

} // namespace TheTovrik::platform
