#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// The program's string table, as far as the shell uses it: notices, fallbacks and the profile
// value names that are string resources.
namespace AppStrings {

inline constexpr uint16_t kUserUnknown = 18;
inline constexpr uint16_t kServerUnknown = 19;
inline constexpr uint16_t kDisconnectedReconnecting = 24;
inline constexpr uint16_t kMailSupportDisabled = 215;

// The text of a string id; empty for an id the table does not hold.
std::string Load(uint16_t id);

} // namespace AppStrings

} // namespace TheTovrik
