#pragma once

#include <optional>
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

// Whether the code page has the character: not the five unassigned bytes, whose code points only
// carry such a byte through the toolkit and back.
bool IsCp1252Character(char32_t codePoint);
// What the user typed (or pasted, or dropped into a text box), in Windows-1252; nothing when it
// holds a character the code page lacks. Such input is refused whole, as it is made, so that the
// text the user sees is the text that is kept.
std::optional<std::string> TypedToCp1252(std::u32string_view typed);

} // namespace TheTovrik::platform
