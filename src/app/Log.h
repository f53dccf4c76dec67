#pragma once

#include "app/LogSettings.h"
#include "app/OleDateTime.h"
#include "util/Locks.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class LogEntry;
class LogFilter;
class LogView;

// The client log file: numbered records appended one per line, kept within a record limit by
// dropping the oldest. Records may come from any thread; one lock serialises every use of the file.
class Log {
public:
    // Opens the file, creating it when missing and keeping what it holds; Open tells whether
    // that worked. Other processes cannot use the file while it is open here.
    explicit Log(std::string path);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    // Gives the record the next number and appends it; false when the file cannot be written
    // (the number is used up all the same).
    bool AddEntry(LogEntry& entry);
    // Appends, in file order, every record of the file that passes the filter.
    bool ReadEntries(std::vector<LogEntry>& entries, const LogFilter& filter);

    LogSettings GetSettings();
    // Takes the settings and applies the record limit at once.
    void SetSettings(const LogSettings& settings);

    // Registered views are told of every later record added or dropped. A view still registered
    // when the log goes is deleted with it.
    void AddView(LogView* view);
    // Removes the first registration of the view; it is not called again once this returns.
    void RemoveView(LogView* view);

    int32_t GetLineCount();
    int32_t GetNextNumber();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

    static FilePtr OpenLocked(const std::string& path);
    void ReportReductionFailure(const char* what, int error);
    void Scan();
    void ApplyLimit();
    void Reduce(int32_t count);

    std::string path_;
    FilePtr file_;
    LogSettings settings_;
    KQLocal_Lock lock_{"ClientLog"};
    int32_t lineCount_ = 0;
    bool torn_ = false; // the file ends inside a line
    OleDateTime firstTimestamp_;
    int32_t nextNumber_ = 0;
    std::vector<LogView*> views_;
};

} // namespace TheTovrik
