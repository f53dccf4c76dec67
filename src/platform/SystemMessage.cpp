#include "platform/SystemMessage.h"

#include <climits>
#include <cstring>

namespace TheTovrik::platform {

std::string SystemErrorText(uint32_t code) {
    if (code > static_cast<uint32_t>(INT_MAX))
        return {};
    const int error = static_cast<int>(code);
    // strerror_r invents "Unknown error N" for codes it does not know; those have no name.
    if (::strerrorname_np(error) == nullptr)
        return {};
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

std::string ErrnoText(int error) {
    std::string text = error >= 0 ? SystemErrorText(static_cast<uint32_t>(error)) : std::string();
    if (text.empty())
        text = "Unknown error";
    return text + " (errno " + std::to_string(error) + ")";
}

} // namespace TheTovrik::platform
