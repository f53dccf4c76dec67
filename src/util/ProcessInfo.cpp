#include "util/ProcessInfo.h"

#include "platform/ProcessIdentity.h"

#include <algorithm>

namespace TheTovrik {

ProcessInfo& ProcessInfo::Instance() {
    // Never destroyed: worker threads may still use it while the process exits.
    static auto* instance = new ProcessInfo;
    return *instance;
}

bool ProcessInfo::GetProcessName(uint32_t processId, std::string& name) const {
    if (!platform::ProcessExecutablePath(processId, name))
        return false;
    name.resize(std::min(name.size(), kNameLimit));
    return true;
}

} // namespace TheTovrik
