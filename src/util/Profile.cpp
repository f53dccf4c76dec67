/*
 * Reads and writes application settings below one configurable profile key. A read builds the
 * section's path and asks the platform layer for a value whose type the caller accepts, user first
 * and machine second. Writes and deletions touch the current user's settings only, so a deleted
 * entry may still read as the machine's value. The profile path is the one piece of state shared
 * here; each call takes a copy of it under the lock.
 */
#include "util/Profile.h"

#include "platform/SettingsAccess.h"
#include "platform/SettingsStore.h"
#include "util/SettingsReporter.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

namespace TheTovrik {

namespace {

namespace RegAccess = platform::RegAccess;
using platform::RegKey;
namespace RegStatus = platform::RegStatus;
namespace RegType = platform::RegType;
using platform::OpenedKey;
using platform::SettingsStore;
using platform::SettingsValue;

// Guards profileKeyPath. It is not recursive, so nothing that holds it may call GetProfileKeyPath
// or SectionPath.
std::mutex profileKeyLock;
std::string profileKeyPath = std::string("Software\\") + kDefaultRegistryKey + "\\" + kDefaultProfileName;

// Section "Net" gives "Software\TheTOVRIK\MorvelantDesktop\Net" under the default key; an empty
// section adds no trailing separator.
std::string SectionPath(std::string_view section) {
    std::string path = GetProfileKeyPath();
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

// The user's value when it has an accepted type, else the machine's.
std::optional<SettingsValue> Query(std::string_view section, std::string_view entry,
                                   const std::function<bool(const SettingsValue&)>& accept) {
    RouteSettingsReportsToLog();
    return platform::QueryUserThenMachine(SectionPath(section), entry, accept);
}

bool WriteValue(std::string_view section, std::string_view entry, uint32_t type, const void* data,
                size_t size) {
    RouteSettingsReportsToLog();
    return platform::WriteUserSetting(SectionPath(section), entry, type, data, size);
}

} // namespace

void SetRegistryKey(std::string_view registryKey, std::string_view profileName) {
    // Calls that have already copied the old path finish on it; later ones use the new path.
    std::lock_guard lock(profileKeyLock);
    profileKeyPath = "Software\\" + std::string(registryKey) + "\\" + std::string(profileName);
}

std::string GetProfileKeyPath() {
    std::lock_guard lock(profileKeyLock);
    return profileKeyPath;
}

int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) {
    std::optional<SettingsValue> value = Query(section, entry, platform::IsDwordValue);
    if (!value)
        return defaultValue;
    uint32_t number = 0;
    // Copied because the stored bytes need not be aligned for an integer. IsDwordValue has to
    // guarantee that four bytes are there.
    std::memcpy(&number, value->data.data(), sizeof number);
    // Brings back negative numbers that WriteProfileInt stored as unsigned: 0xFFFFFFFF reads as
    // -1.
    return static_cast<int>(number);
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
    std::optional<SettingsValue> value = Query(section, entry, platform::IsTextValue);
    if (!value)
        return std::string(defaultValue);
    return platform::TextOf(*value);
}

std::string GetProfileStringCreating(std::string_view section, const char* entry) {
    std::optional<SettingsValue> value = Query(section, entry, platform::IsTextValue);
    if (value)
        return platform::TextOf(*value);
    // Reached when neither user nor machine has a text value. The write's result is ignored: the
    // caller gets an empty string either way.
    WriteProfileString(section, entry, "");
    return {};
}

bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& data) {
    // Accepts every type, so a DWORD comes back as its raw bytes. On failure the caller's vector
    // is left unchanged.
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
    // The deletions below go straight to the store and do not pass through WriteValue, so the
    // reports are routed here too.
    RouteSettingsReportsToLog();
    SettingsStore& store = SettingsStore::Instance();
    if (!entry) {
        // An empty section would name the profile key itself, which is not deleted this way.
        if (section.empty())
            return false;
        // The parent key is opened, since DeleteKey takes the section as a name relative to it.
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
    // The terminating NUL is stored as well: "ab" is written as three bytes.
    return WriteValue(section, entry, RegType::Sz, value, std::strlen(value) + 1);
}

bool WriteProfileBinary(std::string_view section, std::string_view entry, const uint8_t* data, size_t size) {
    return WriteValue(section, entry, RegType::Binary, data, size);
}

} // namespace TheTovrik
