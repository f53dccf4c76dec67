#include "util/ApplicationLog.h"

#include "platform/Paths.h"
#include "util/ErrorNotifier.h"
#include "util/LogFile.h"

#include <atomic>
#include <memory>

namespace TheTovrik {

std::string ApplicationLogPath() {
    return platform::StateFolder() + "/" + kApplicationLogName;
}

namespace {

// Owned by the process's logger, which keeps it, as itself, for the life of the process.
std::atomic<LogFile*> installed{nullptr};

} // namespace

bool InstallApplicationLog() {
    platform::MakeFolders(platform::StateFolder(), 0700);
    auto log = std::make_unique<LogFile>(ApplicationLogPath(), false, 0, 0, 0, 0, false);
    LogFile* file = log.get();
    if (!log->IsReady() || !ErrorNotifier::Instance().AddDestination(std::move(log), true, true))
        return false;
    installed.store(file);
    return true;
}

void LetGoOfApplicationLog() {
    if (LogFile* file = installed.load())
        file->LetGo();
}

} // namespace TheTovrik
