#pragma once

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// Texts of the system are Windows-1252 bytes; the desktop speaks UTF-8.
std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 form become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view text);

// The Unicode code point of one Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or '?' when it has none.
unsigned char UnicodeToCp1252(char32_t codePoint);

} // namespace TheTovrik::platform
