#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik::platform {

// The system's text for an error code (an errno value); empty when the system has none.
std::string SystemErrorText(uint32_t code);

} // namespace TheTovrik::platform
