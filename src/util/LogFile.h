#pragma once

#include "platform/WallClock.h"
#include "util/ErrorDestination.h"
#include "util/Locks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace TheTovrik {

// A log sink writing one text line per record to a file that several processes may share: lines
// are written under a named mutex made from the path and, in multi-process mode, tagged with the
// writing process. On a schedule of four masks the file is moved to an archive at most once an
// hour, and the archive is handed to the compression command.
class LogFile : public ErrorDestination {
public:
    static constexpr int64_t kRollOverIntervalSeconds = 3600;
    static constexpr size_t kSystemTextLimit = 150;

    // Masks: bit h = local hour h; bit 0 = Monday ... bit 6 = Sunday; bit (week row - 1) mod 4;
    // bit 0 = January ... bit 11 = December. Any mask 0: no roll-over. Check IsReady afterwards.
    LogFile(std::string path, bool buffered, uint32_t hourMask, uint32_t weekdayMask, uint32_t weekMask,
            uint32_t monthMask, bool multiProcess);
    ~LogFile() override;

    // True for a closed file (the record is dropped); false when the line could not be written.
    bool Write(const ErrorInfo& record) override;
    // The lines of all the records in one write, and, when not buffered, one sync: a flood of
    // lines is written as fast as it comes on a disk whose every sync takes milliseconds. A record
    // is whole in the file or not there: one that a full disk cuts short is taken back.
    bool WritesInBatches() const override { return true; }
    size_t WriteBatch(const std::vector<const ErrorInfo*>& records) override;
    std::string Describe() const override { return "Log file " + path_; }
    // False for a closed file and for one let go.
    bool Truncate() override;
    // Gives the file up to whoever opens it next, a new start of the program among them, while
    // this process goes on appending its last lines: every line is appended whole, so both keep
    // all of theirs. A file let go never rolls over, and follows the roll-over of its new owner.
    void LetGo();

    const std::string& GetPath() const { return path_; }

    // The row of a day in its month's calendar laid out from Monday, 1 for the row of the 1st.
    // isoWeekday: 1 = Monday ... 7 = Sunday.
    static int WeekRow(int dayOfMonth, int isoWeekday);
    // path + "_%Y%m%d%H%M%S" + ".arc".
    static std::string ArchiveName(const std::string& path, const platform::CivilTime& local);
    // The path with its separators replaced, as kernel-object names cannot hold them.
    static std::string MutexName(const std::string& path);

private:
    // Serialises the writers of the file: across processes through the named mutex in
    // multi-process mode; otherwise the file is this process's alone (no other process can open
    // it for writing), and the sink's own lock does, without the mutex's file-system work.
    class WriterGuard {
    public:
        explicit WriterGuard(LogFile& file);

    private:
        std::optional<KQLock_Guard<KQMutex_Lock>> shared_;
        std::optional<KQLock_Guard<KQLocal_Lock>> local_;
    };

    // A record whose line the disk took only the head of: where it begins and the file ends, and
    // the rest of the line.
    struct CutRecord {
        off_t start;
        off_t end;
        std::string rest;
    };

    // The record's line as written: time, process tag in multi-process mode, thread, text, CR LF.
    void AppendLine(const ErrorInfo& record, std::string& lines);
    // The lines, each ending at its offset in ends; how many of them are whole in the file.
    size_t WriteLines(std::string_view lines, const std::vector<size_t>& ends);
    // The bytes written, all unless errno tells why not.
    size_t WriteAll(std::string_view bytes);
    // Takes back a record cut short or, where the file cannot be cut, writes its rest; false while
    // neither can be done, and then nothing else may be written.
    bool EndCutRecord();
    // Fills local with the local time when the schedule asks for it.
    bool IsRollOverDue(int64_t nowSeconds, platform::CivilTime& local) const;
    void DoRollOver(int64_t nowSeconds, const platform::CivilTime& local);
    bool MoveToArchive(const std::string& archive);
    // Opens the path for appending, claimed with the sharing of the mode unless the file was let
    // go; -1 with errno set on failure.
    int OpenFile() const;
    // Another process rolled the file over: follow it to the new file.
    void FollowRollOver();
    // Whether another process may write to the file too.
    bool IsShared() const { return multiProcess_ || letGo_.load(); }
    const std::string& ProcessTag();

    int fd_ = -1;
    const bool buffered_;
    const bool multiProcess_;
    // Only in multi-process mode.
    std::unique_ptr<KQMutex_Lock> fileLock_;
    const std::string path_;
    int64_t lastRollOver_ = 0;
    const uint32_t hourMask_;
    const uint32_t weekdayMask_;
    const uint32_t weekMask_;
    const uint32_t monthMask_;
    std::atomic<bool> letGo_{false};
    std::optional<CutRecord> cut_;
    uint32_t tagProcessId_ = 0;
    std::string tag_;
};

} // namespace TheTovrik
