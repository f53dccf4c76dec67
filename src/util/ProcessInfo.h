#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TheTovrik {

// Names processes by id.
class ProcessInfo {
public:
    static constexpr size_t kNameLimit = 260;

    static ProcessInfo& Instance();

    // The full path of the process's program (at most kNameLimit characters); false when the
    // process is unknown or not readable.
    bool GetProcessName(uint32_t processId, std::string& name) const;

private:
    ProcessInfo() = default;
};

} // namespace TheTovrik
