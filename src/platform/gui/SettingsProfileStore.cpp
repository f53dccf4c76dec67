#include "platform/gui/SettingsProfileStore.h"
#include "platform/RegistryCodes.h"
#include "platform/SettingsStore.h"

#include <utility>

namespace TheTovrik::platform {

namespace {

// A key of the settings store, closed when it goes.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey() {
        if (key_)
            SettingsStore::Instance().CloseKey(key_);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    RegKey& Handle() { return key_; }

private:
    RegKey key_ = 0;
};

std::optional<SettingsValue> Query(RegKey root, std::string_view keyPath, std::string_view name) {
    SettingsStore& store = SettingsStore::Instance();
    OpenedKey key;
    SettingsValue value;
    if (store.OpenKey(root, keyPath, RegAccess::Read, key.Handle()) != RegStatus::Success ||
        store.QueryValue(key.Handle(), name, value) != RegStatus::Success)
        return std::nullopt;
    return value;
}

} // namespace

SettingsProfileStore::SettingsProfileStore(std::string profileKeyPath)
    : profileKeyPath_(std::move(profileKeyPath)) {}

std::optional<std::string> SettingsProfileStore::GetProfileString(std::string_view section,
                                                                  std::string_view entry,
                                                                  std::string_view defaultValue) {
    if (profileKeyPath_.empty())
        return std::nullopt;
    std::string keyPath = profileKeyPath_;
    if (!section.empty())
        keyPath += '\\' + std::string(section);
    for (RegKey root : {kHKeyCurrentUser, kHKeyLocalMachine}) {
        std::optional<SettingsValue> value = Query(root, keyPath, entry);
        if (value && (value->type == RegType::Sz || value->type == RegType::ExpandSz))
            return value->data.substr(0, value->data.find('\0'));
    }
    return std::string(defaultValue);
}

std::optional<std::vector<uint8_t>> SettingsProfileStore::GetUserBinary(std::string_view keyPath,
                                                                        std::string_view valueName) {
    std::optional<SettingsValue> value = Query(kHKeyCurrentUser, keyPath, valueName);
    if (!value || value->type != RegType::Binary)
        return std::nullopt;
    return std::vector<uint8_t>(value->data.begin(), value->data.end());
}

bool SettingsProfileStore::SetUserBinary(std::string_view keyPath, std::string_view valueName,
                                         std::span<const uint8_t> bytes) {
    SettingsStore& store = SettingsStore::Instance();
    OpenedKey key;
    if (store.CreateKey(kHKeyCurrentUser, keyPath, RegAccess::AllAccess, key.Handle()) != RegStatus::Success)
        return false;
    return store.SetValue(key.Handle(), valueName, RegType::Binary, bytes.data(),
                          static_cast<uint32_t>(bytes.size())) == RegStatus::Success;
}

} // namespace TheTovrik::platform
