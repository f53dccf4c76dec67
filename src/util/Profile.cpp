#include "util/Profile.h"

#include "platform/SettingsStore.h"
#include "util/SettingsReporter.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace TheTovrik {

namespace {

namespace RegAccess = platform::RegAccess;
using platform::RegKey;
namespace RegStatus = platform::RegStatus;
namespace RegType = platform::RegType;
using platform::SettingsStore;
using platform::SettingsValue;

std::mutex profileKeyLock;
std::string profileKeyPath = std::string("Software\\") + kDefaultRegistryKey + "\\" + kDefaultProfileName;

std::string SectionPath(std::string_view section) {
    std::string path = GetProfileKeyPath();
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

// Closes a handle of the store when it goes.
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

std::optional<SettingsValue> QueryUnder(RegKey root, std::string_view section, std::string_view entry) {
    OpenedKey key;
    SettingsValue value;
    SettingsStore& store = SettingsStore::Instance();
    if (store.OpenKey(root, SectionPath(section), RegAccess::Read, key.Handle()) != RegStatus::Success)
        return std::nullopt;
    if (store.QueryValue(key.Handle(), entry, value) != RegStatus::Success)
        return std::nullopt;
    return value;
}

// The user's value when it has an accepted type, else the machine's.
template <class Accept>
std::optional<SettingsValue> Query(std::string_view section, std::string_view entry, Accept accept) {
    RouteSettingsReportsToLog();
    for (RegKey root : {platform::kHKeyCurrentUser, platform::kHKeyLocalMachine}) {
        std::optional<SettingsValue> value = QueryUnder(root, section, entry);
        if (value && accept(*value))
            return value;
    }
    return std::nullopt;
}

bool IsDword(const SettingsValue& value) {
    return value.type == RegType::Dword && value.data.size() == 4;
}

bool IsText(const SettingsValue& value) {
    return value.type == RegType::Sz || value.type == RegType::ExpandSz;
}

bool WriteValue(std::string_view section, std::string_view entry, uint32_t type, const void* data,
                size_t size) {
    RouteSettingsReportsToLog();
    SettingsStore& store = SettingsStore::Instance();
    OpenedKey key;
    if (store.CreateKey(platform::kHKeyCurrentUser, SectionPath(section), RegAccess::AllAccess,
                        key.Handle()) != RegStatus::Success)
        return false;
    return store.SetValue(key.Handle(), entry, type, data, static_cast<uint32_t>(size)) == RegStatus::Success;
}

} // namespace

void SetRegistryKey(std::string_view registryKey, std::string_view profileName) {
    std::lock_guard lock(profileKeyLock);
    profileKeyPath = "Software\\" + std::string(registryKey) + "\\" + std::string(profileName);
}

std::string GetProfileKeyPath() {
    std::lock_guard lock(profileKeyLock);
    return profileKeyPath;
}

int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) {
    std::optional<SettingsValue> value = Query(section, entry, IsDword);
    if (!value)
        return defaultValue;
    uint32_t number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return static_cast<int>(number);
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
    std::optional<SettingsValue> value = Query(section, entry, IsText);
    if (!value)
        return std::string(defaultValue);
    return value->data.substr(0, value->data.find('\0'));
}

bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& data) {
    std::optional<SettingsValue> value = Query(section, entry, [](const SettingsValue&) { return true; });
    if (!value)
        return false;
    data.assign(value->data.begin(), value->data.end());
    return true;
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    auto number = static_cast<uint32_t>(value);
    return WriteValue(section, entry, RegType::Dword, &number, sizeof number);
}

bool WriteProfileString(std::string_view section, const char* entry, const char* value) {
    RouteSettingsReportsToLog();
    SettingsStore& store = SettingsStore::Instance();
    if (!entry) {
        if (section.empty())
            return false;
        OpenedKey app;
        if (store.OpenKey(platform::kHKeyCurrentUser, GetProfileKeyPath(), RegAccess::AllAccess,
                          app.Handle()) != RegStatus::Success)
            return false;
        return store.DeleteKey(app.Handle(), section) == RegStatus::Success;
    }
    if (!value) {
        OpenedKey key;
        if (store.OpenKey(platform::kHKeyCurrentUser, SectionPath(section), RegAccess::AllAccess,
                          key.Handle()) != RegStatus::Success)
            return false;
        return store.DeleteValue(key.Handle(), entry) == RegStatus::Success;
    }
    return WriteValue(section, entry, RegType::Sz, value, std::strlen(value) + 1);
}

bool WriteProfileBinary(std::string_view section, std::string_view entry, const uint8_t* data, size_t size) {
    return WriteValue(section, entry, RegType::Binary, data, size);
}

} // namespace TheTovrik
