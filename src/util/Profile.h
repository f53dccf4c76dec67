#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// The application's profile: values in sections (sub keys) of the profile key
// "Software\<registry key>\<profile name>". Reads take the current user's value and fall back
// value by value to the machine's, then to the caller's default; writes go to the current user.
// The empty section is the profile key itself; a section may name a deeper key with "\".
inline constexpr const char* kDefaultRegistryKey = "TheTOVRIK";
inline constexpr const char* kDefaultProfileName = "MorvelantDesktop";

void SetRegistryKey(std::string_view registryKey, std::string_view profileName = kDefaultProfileName);
// "Software\TheTOVRIK\MorvelantDesktop" unless set otherwise.
std::string GetProfileKeyPath();

// A DWORD value, else the default.
int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue);
// A text value up to its first NUL, else the default.
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue = {});
// A text value; when there is none, it is created empty for the user.
std::string GetProfileStringCreating(std::string_view section, const char* entry);
// The bytes of a value of any type; false when there is none.
bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& data);

bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
// A null entry deletes the section's key (when it has no sub keys); a null value deletes the entry.
bool WriteProfileString(std::string_view section, const char* entry, const char* value);
bool WriteProfileBinary(std::string_view section, std::string_view entry, const uint8_t* data, size_t size);

} // namespace TheTovrik
