#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// File-name patterns may come from files, so they are never handed to printf. Only two shapes are
// accepted: one integer conversion (flags, width, precision) followed by at most one "%s" for the
// version suffix, or exactly one "%s" for a name. Every other pattern is refused.

// A part of a file name: not empty, and no "/", "\", ".." or NUL, so it cannot leave its folder.
bool IsSafeFileNamePart(std::string_view name);

// The version suffix is "_v%d", or empty for version -1.
bool FormatNumberedFileName(const char* pattern, int32_t number, int32_t version, std::string* out);

bool FormatNamedFileName(const char* pattern, const char* name, std::string* out);

// Whether a '%' is followed, anywhere later, by a 'd': the numbered test of custom definitions.
bool PatternTakesNumber(std::string_view pattern);

} // namespace TheTovrik
