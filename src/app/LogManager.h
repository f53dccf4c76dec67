#pragma once

#include "app/LogSettings.h"

#include <memory>
#include <string>

namespace TheTovrik {

class Log;
class LogEntry;
class LogView;

// The client log of the process: the log file, its limits in the registry and the views that
// follow it. GetInstance makes it on first use with "ClientLog.txt" in the state folder.
class LogManager {
public:
    static constexpr const char* kFileName = "ClientLog.txt";
    // Profile section (a key below the application key) and values of the limits.
    static constexpr const char* kSettingsSection = "Log";
    static constexpr const char* kMaxSizeValue = "MaxSize";
    static constexpr const char* kMaxCountValue = "MaxCount";
    static constexpr const char* kReductionCountValue = "ReductionCount";
    static constexpr int32_t kDefaultMaxSize = 1000000;
    static constexpr int32_t kDefaultMaxCount = 10000;
    static constexpr int32_t kDefaultReductionCount = 2500;
    // Application profile value (empty section); bit 0 lets the session log its messages.
    static constexpr const char* kMessageFilterValue = "MessageFilter";

    static LogManager& GetInstance();

    // Reads the message filter, opens the log at path and gives it the registry's limits.
    explicit LogManager(const std::string& path);
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // False when there is no log or the record could not be written.
    bool AddEntry(LogEntry& entry);
    // The log the view now follows, or null when there is none (the view is then not kept).
    Log* RegisterView(LogView* view);
    void UnregisterView(LogView* view);
    // False, copying nothing, when there is no log.
    bool GetSettings(LogSettings& settings) const;
    // Applies the limits to the log and stores the three numbers in the registry.
    void SetSettings(const LogSettings& settings);
    int GetMessageFilter() const { return messageFilter_; }

private:
    int messageFilter_;
    std::unique_ptr<Log> log_;
};

} // namespace TheTovrik
