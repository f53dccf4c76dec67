#include "util/OS.h"

#include "platform/Process.h"

namespace TheTovrik {

std::string GetProcessModuleName(uint32_t processId) {
    return platform::ProcessModuleName(processId);
}

std::string GetThreadName(uint32_t) {
    return "N/A";
}

} // namespace TheTovrik
