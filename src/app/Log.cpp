/*
 * Keeps a log as a text file with one record per line, held open under an exclusive lock, and
 * tells the registered views of records added and dropped. Opening it scans the file for the line
 * count, the first timestamp and the next number. AddEntry appends, notifies the views, then lets
 * ApplyLimit shorten the file from its oldest end. For that, Reduce copies the lines it keeps to a
 * new file, which replaces the old one. Callers' methods take lock_; ApplyLimit and Reduce rely on
 * it being held already.
 */
#include "app/Log.h"

#include "app/LogEntry.h"
#include "app/LogFilter.h"
#include "app/LogView.h"
#include "platform/Paths.h"
#include "util/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace TheTovrik {

namespace {

// Calls a function for each line of the file from its start, without its line break. A last line
// without a line break (a write cut short) is still passed; torn tells of it.
template <class Fn> bool ForEachLine(std::FILE* file, Fn&& fn, bool* torn = nullptr) {
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    bool broken = false;
    // The buffer is reused for the next line, so fn must not keep the string_view. getline returns
    // -1 both at the end and on an error, which is why ferror decides the result.
    while ((length = ::getline(&buffer, &capacity, file)) >= 0) {
        std::string_view line(buffer, static_cast<size_t>(length));
        broken = line.back() != '\n';
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        fn(line);
    }
    const bool ok = !std::ferror(file);
    if (torn)
        *torn = broken;
    std::free(buffer);
    std::clearerr(file);
    return ok;
}

// Adds as unsigned because signed overflow is undefined: 2147483647 is followed by -2147483648.
int32_t Following(int32_t number) {
    return static_cast<int32_t>(static_cast<uint32_t>(number) + 1u);
}

} // namespace

Log::Log(std::string path) : path_(std::move(path)), file_(OpenLocked(path_)) {
    if (file_)
        Scan();
}

Log::~Log() {
    std::vector<LogView*> views;
    {
        KQLock_Guard<KQLocal_Lock> guard(lock_);
        // The list is emptied under the lock and the views are deleted after its release, so a
        // RemoveView call during a deletion cannot disturb the loop.
        views.swap(views_);
    }
    for (LogView* view : views)
        delete view;
}

Log::FilePtr Log::OpenLocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // Another workstation writing the same file would interleave records.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "r+");
    // Once fdopen succeeds, closing the FILE closes the descriptor and drops the lock; only after
    // a failure must it be closed by hand.
    if (!file)
        ::close(fd);
    return FilePtr(file);
}

void Log::Scan() {
    int32_t count = 0;
    bool firstParsed = false;
    bool lastParsed = false;
    LogEntry last;
    ForEachLine(
        file_.get(),
        [&](std::string_view line) {
            LogEntry entry;
            lastParsed = LogEntry::Parse(line, entry);
            if (!firstParsed && LogEntry::ParseIntact(line, entry)) {
                firstTimestamp_ = entry.Timestamp;
                firstParsed = true;
            }
            if (lastParsed)
                last = entry;
            // Unreadable lines count too, since Reduce also drops by line and not by record.
            ++count;
        },
        &torn_);
    lineCount_ = count;
    if (!firstParsed)
        firstTimestamp_ = OleDateTime::Now();
    // Only the last line decides: number 41 there gives 42, while an empty file or an unreadable
    // last line starts again at 0.
    nextNumber_ = lastParsed ? Following(last.Number) : 0;
}

bool Log::AddEntry(LogEntry& entry) {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    entry.Number = nextNumber_;
    // The number is used up even when the write fails or there is no file, so the stored numbers
    // can have gaps.
    nextNumber_ = Following(nextNumber_);
    if (!file_)
        return false;
    // A record glued to a torn last line would be lost with it.
    const std::string line = (torn_ ? "\n" : "") + entry.Format();
    // Reading moves the position of this same stream, so each append first seeks to the end.
    if (std::fseek(file_.get(), 0, SEEK_END) != 0 ||
        std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
        std::fflush(file_.get()) != 0) {
        std::clearerr(file_.get());
        return false;
    }
    torn_ = false;
    ++lineCount_;
    // Views are called with lock_ held, and before ApplyLimit, so they hear of the new record
    // before any removals it causes.
    for (LogView* view : views_)
        view->OnEntryAdded(entry);
    ApplyLimit();
    return true;
}

bool Log::ReadEntries(std::vector<LogEntry>& entries, const LogFilter& filter) {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    if (!file_)
        return false;
    // Matches are appended to what entries already holds, and some may have been added even when a
    // read error makes the result false.
    return ForEachLine(file_.get(), [&](std::string_view line) {
        LogEntry entry;
        if (LogEntry::Parse(line, entry) && filter.Accepts(entry))
            entries.push_back(std::move(entry));
    });
}

LogSettings Log::GetSettings() {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    return settings_;
}

void Log::SetSettings(const LogSettings& settings) {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    settings_ = settings;
    ApplyLimit();
}

void Log::AddView(LogView* view) {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    // The destructor deletes what is still listed, so a view must come from new and be listed
    // once; RemoveView takes it out without deleting it.
    views_.push_back(view);
}

void Log::RemoveView(LogView* view) {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    const auto found = std::find(views_.begin(), views_.end(), view);
    if (found != views_.end())
        views_.erase(found);
}

int32_t Log::GetLineCount() {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    return lineCount_;
}

int32_t Log::GetNextNumber() {
    KQLock_Guard<KQLocal_Lock> guard(lock_);
    return nextNumber_;
}

// Makes one reduction at most per call: with MaxCount 1000 and ReductionCount 100, the 1001st line
// leaves 901. Records older than OldestDate may therefore take several calls to go.
void Log::ApplyLimit() {
    if (lineCount_ > settings_.MaxCount || firstTimestamp_.GetValue() < settings_.OldestDate.GetValue())
        Reduce(settings_.ReductionCount);
}

void Log::Reduce(int32_t count) {
    // The newest record stays whatever the settings: it may be the one just accepted.
    count = std::min(count, lineCount_ - 1);
    if (count < 1 || !file_)
        return;
    // The copy is made in the log's own folder so that rename stays within one file system and
    // replaces the log in one step.
    std::string temporary = platform::ParentFolder(path_) + "/tmpXXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        ReportReductionFailure("its shortened copy could not be made", errno);
        return;
    }
    // The copy is locked and kept open before it takes the log's place: once it has, no open can
    // fail and leave the workstation without its log.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        ReportReductionFailure("its shortened copy could not be locked", error);
        return;
    }
    FilePtr out(::fdopen(fd, "w+"));
    if (!out) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        ReportReductionFailure("its shortened copy could not be opened", error);
        return;
    }
    int32_t seen = 0;
    int32_t written = 0;
    bool writeFailed = false;
    bool firstFound = false;
    OleDateTime first;
    std::vector<int32_t> dropped;
    const bool read = ForEachLine(file_.get(), [&](std::string_view line) {
        LogEntry entry;
        const bool parsed = LogEntry::Parse(line, entry);
        // The first count lines are skipped, and only those that parse have a number to report to
        // the views. The rest are copied even if unreadable, each ended with a line break, so a
        // torn last line becomes whole.
        if (seen++ < count) {
            if (parsed)
                dropped.push_back(entry.Number);
            return;
        }
        if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size() ||
            std::fputc('\n', out.get()) == EOF)
            writeFailed = true;
        if (!firstFound && LogEntry::ParseIntact(line, entry)) {
            first = entry.Timestamp;
            firstFound = true;
        }
        ++written;
    });
    const bool flushed = std::fflush(out.get()) == 0;
    // The old file stays in place until the shortened copy replaces it whole.
    const int error = errno;
    if (!read || writeFailed || !flushed || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ReportReductionFailure("its shortened copy could not be written", error);
        return;
    }
    // The copy's stream, already locked, becomes the log's stream; the rename does not affect its
    // open descriptor.
    file_ = std::move(out);
    torn_ = false;
    lineCount_ = written;
    firstTimestamp_ = firstFound ? first : OleDateTime::Now();
    for (int32_t number : dropped)
        for (LogView* view : views_)
            view->OnEntryRemoved(number);
}

void Log::ReportReductionFailure(const char* what, int error) {
    // The log keeps its records in the file it has; only the shortening is lost, and said so.
    KQ_LOG(LogId::Error, "ClientLog: " + path_ + " was not shortened: " + what + " (" + std::strerror(error) +
                             ")\n");
}

} // namespace TheTovrik
