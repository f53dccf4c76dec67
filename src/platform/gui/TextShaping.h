#pragma once

#include <cstdint>

namespace TheTovrik::platform {

// Characters laid out (shaped) for measuring or drawing text so far, on any thread: what text
// costs a device context, counted. Each text is shaped once per font and kept while in use.
int64_t ShapedCharacterCount();

} // namespace TheTovrik::platform
