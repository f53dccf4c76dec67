#pragma once

#include <string>
#include <string_view>

namespace TheTovrik {

// ASCII case folding: names of modules, keys and list entries are compared this way whatever
// the user's locale.
std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace TheTovrik
