/*
 * Owns a log and ties it to the stored limits. The constructor opens the log and applies the
 * limits read from the profile; later calls are passed on to it. When the file cannot be opened
 * log_ stays null, and each call that uses it checks for that, so the program runs on without a
 * log.
 */
#include "app/LogManager.h"

#include "app/Log.h"
#include "platform/Paths.h"
#include "util/Profile.h"

namespace TheTovrik {

namespace {

std::string DefaultLogPath() {
    const std::string folder = platform::StateFolder();
    platform::MakeFolders(folder, 0700);
    return folder + "/" + LogManager::kFileName;
}

LogSettings ReadRegistrySettings() {
    LogSettings settings;
    settings.MaxSize =
        GetProfileInt(LogManager::kSettingsSection, LogManager::kMaxSizeValue, LogManager::kDefaultMaxSize);
    settings.MaxCount =
        GetProfileInt(LogManager::kSettingsSection, LogManager::kMaxCountValue, LogManager::kDefaultMaxCount);
    settings.ReductionCount = GetProfileInt(LogManager::kSettingsSection, LogManager::kReductionCountValue,
                                            LogManager::kDefaultReductionCount);
    return settings;
}

} // namespace

LogManager& LogManager::GetInstance() {
    // A function-local static is built once, on the first call, even when several threads make
    // that call together.
    static LogManager instance(DefaultLogPath());
    return instance;
}

LogManager::LogManager(const std::string& path)
    : messageFilter_(GetProfileInt("", kMessageFilterValue, 1)), log_(std::make_unique<Log>(path)) {
    if (!log_->IsOpen()) {
        log_.reset();
        return;
    }
    log_->SetSettings(ReadRegistrySettings());
}

LogManager::~LogManager() = default;

bool LogManager::AddEntry(LogEntry& entry) {
    return log_ && log_->AddEntry(entry);
}

Log* LogManager::RegisterView(LogView* view) {
    if (!log_)
        return nullptr;
    log_->AddView(view);
    return log_.get();
}

void LogManager::UnregisterView(LogView* view) {
    if (log_)
        log_->RemoveView(view);
}

bool LogManager::GetSettings(LogSettings& settings) const {
    if (!log_)
        return false;
    settings = log_->GetSettings();
    return true;
}

void LogManager::SetSettings(const LogSettings& settings) {
    if (log_)
        log_->SetSettings(settings);
    // Stored even when there is no log, so the limits chosen now are read at the next start.
    // OldestDate is not among them.
    WriteProfileInt(kSettingsSection, kMaxSizeValue, settings.MaxSize);
    WriteProfileInt(kSettingsSection, kMaxCountValue, settings.MaxCount);
    WriteProfileInt(kSettingsSection, kReductionCountValue, settings.ReductionCount);
}

} // namespace TheTovrik
