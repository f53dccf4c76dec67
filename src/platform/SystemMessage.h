#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik::platform {

// The system's text for an error code (an errno value); empty when the system has none.
std::string SystemErrorText(uint32_t code);
// The system's text for an errno value with the number, for reports: "No such file (errno 2)".
std::string ErrnoText(int error);

} // namespace TheTovrik::platform
