#include "util/ApplicationLog.h"

#include "platform/Paths.h"
#include "util/ErrorNotifier.h"
#include "util/LogFile.h"

#include <memory>

namespace TheTovrik {

std::string ApplicationLogPath() {
    return platform::StateFolder() + "/" + kApplicationLogName;
}

bool InstallApplicationLog() {
    platform::MakeFolders(platform::StateFolder(), 0700);
    auto log = std::make_unique<LogFile>(ApplicationLogPath(), false, 0, 0, 0, 0, false);
    if (!log->IsReady())
        return false;
    return ErrorNotifier::Instance().AddDestination(std::move(log), true, true);
}

} // namespace TheTovrik
