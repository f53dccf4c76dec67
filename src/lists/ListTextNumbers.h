#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// Numbers of the '|' text form, written and read the same way whatever the process locale.

// As "%d".
void AppendIntText(std::string& text, int32_t value);
// As "%f": six decimals, so 1.5 is written 1.500000.
void AppendDoubleText(std::string& text, double value);
// As the C library's base-10 string-to-long on a 32-bit long: leading blanks and a sign allowed,
// parsing stops at the first other character, no digits give 0, overflow clamps.
int32_t ParseIntText(const std::string& text);
// As the C library's text-to-double in the C locale; no number gives 0.0.
double ParseDoubleText(const std::string& text);

} // namespace TheTovrik
