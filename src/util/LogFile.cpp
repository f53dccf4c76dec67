/*
 * Appends batches of text lines to one file and, when the clock matches the masks, renames that
 * file to an archive and opens a fresh one. WriteBatch formats the records without a lock;
 * WriteLines then takes the guard, follows another process's rename, settles an earlier cut record
 * and only then appends. The roll-over check comes last, under a guard of its own. After
 * construction, fd_ and cut_ change only under a WriterGuard.
 */
#include "util/LogFile.h"

#include "platform/Process.h"
#include "platform/StandardStreams.h"
#include "util/ErrorInfo.h"
#include "util/ErrorNotifier.h"
#include "util/KQException.h"
#include "util/OS.h"
#include "util/ThreadCompress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik {

namespace {

template <class... Args> std::string Format(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0)
        return {};
    // snprintf also stores a terminator, so the buffer has one byte more than the text, and
    // pop_back drops it again.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

bool Bit(uint32_t mask, int bit) {
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined.
    return bit >= 0 && bit < 32 && (mask >> bit) & 1u;
}

} // namespace

LogFile::LogFile(std::string path, bool buffered, uint32_t hourMask, uint32_t weekdayMask, uint32_t weekMask,
                 uint32_t monthMask, bool multiProcess)
    : buffered_(buffered), multiProcess_(multiProcess), path_(std::move(path)), hourMask_(hourMask),
      weekdayMask_(weekdayMask), weekMask_(weekMask), monthMask_(monthMask) {
    if (multiProcess_) {
        try {
            fileLock_ = std::make_unique<KQMutex_Lock>(MutexName(path_).c_str());
        } catch (const KQException& e) {
            // Without the lock no line could be written safely; the file stays closed.
            errno = e.GetExceptionId();
        }
    }
    // Without the lock OpenFile is skipped, so errno still holds the exception's id for the
    // message below.
    fd_ = !multiProcess_ || fileLock_ ? OpenFile() : -1;
    if (fd_ >= 0)
        SetReady(true);
    else
        platform::WriteStandardOutput(
            Format("Open of Log File %s failed GetLastError=%d\n", path_.c_str(), errno));
}

LogFile::~LogFile() {
    // A local, so the lock is released before the members, fileLock_ among them, are destroyed.
    WriterGuard guard(*this);
    if (fd_ >= 0) {
        if (buffered_)
            ::fdatasync(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    SetReady(false);
}

// Fills exactly one of the two optionals, and that lock is held as long as the guard lives.
LogFile::WriterGuard::WriterGuard(LogFile& file) {
    if (file.fileLock_)
        shared_.emplace(*file.fileLock_);
    else
        local_.emplace(file.DestinationLock());
}

int LogFile::OpenFile() const {
    // Every write goes to the end, where another process that shares the file may have written.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    // A file let go is opened without a claim, as its new owner may hold the exclusive one.
    if (fd < 0 || letGo_)
        return fd;
    // Share modes: a single-process log is this process's alone; multi-process logs share.
    if (::flock(fd, (multiProcess_ ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // close may overwrite errno, which the callers' messages report.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool LogFile::Write(const ErrorInfo& record) {
    return WriteBatch({&record}) == 1;
}

size_t LogFile::WriteBatch(const std::vector<const ErrorInfo*>& records) {
    if (!IsReady())
        return records.size();
    std::string lines;
    // ends[i] is the offset just past line i, so a byte count can be turned back into a count of
    // whole records.
    std::vector<size_t> ends;
    ends.reserve(records.size());
    for (const ErrorInfo* record : records) {
        AppendLine(*record, lines);
        ends.push_back(lines.size());
    }
    const size_t stored = WriteLines(lines, ends);
    // The roll-over below makes system calls of its own; the caller must see the error of the
    // write.
    const int writeError = errno;

    const int64_t now = platform::GetWallClock().NowUtcMs() / 1000;
    platform::CivilTime local;
    if (IsRollOverDue(now, local))
        DoRollOver(now, local);
    errno = writeError;
    return stored;
}

void LogFile::AppendLine(const ErrorInfo& record, std::string& lines) {
    std::string text = record.text;
    if (text.empty()) {
        // Taken before the message lookup, which may change errno.
        const int lastError = errno;
        text = FormatSystemMessage(record.id).substr(0, kSystemTextLimit);
        if (text.empty())
            text = Format("!!! No text for ID %d, OS Error = %d, Line=%d, File=%s",
                          static_cast<int>(record.id), lastError, record.line, record.sourceFile.c_str());
    }
    lines += record.timeText;
    lines += ' ';
    if (multiProcess_)
        lines += ProcessTag();
    // With the space added below, two spaces precede the text, as in "app:41 Thrd(7)  Started".
    lines += Format("Thrd(%d) ", static_cast<int>(record.threadId));
    lines += ' ';
    lines += text;
    lines += "\r\n";
}

size_t LogFile::WriteLines(std::string_view lines, const std::vector<size_t>& ends) {
    WriterGuard guard(*this);
    // Done before writing, or the lines would go into a file that has already been renamed to an
    // archive.
    if (IsShared())
        FollowRollOver();
    if (!EndCutRecord())
        return 0;
    const size_t written = WriteAll(lines);
    if (written == lines.size()) {
        if (!buffered_)
            ::fdatasync(fd_);
        return ends.size();
    }
    const int error = errno;
    // With ends {10, 30, 45} and 37 bytes written, whole is 2 and wholeBytes 30: seven bytes of
    // the third record are in the file and eight are missing. As written is below the last end
    // here, ends[whole] exists.
    const size_t whole = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), written) - ends.begin());
    const size_t wholeBytes = whole == 0 ? 0 : ends[whole - 1];
    if (written > wholeBytes) {
        // The offset of a file written at its end is where this process's last byte went.
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        cut_ = CutRecord{end - static_cast<off_t>(written - wholeBytes), end,
                         std::string(lines.substr(written, ends[whole] - written))};
        // Tried at once under the same guard; if it fails, cut_ stays set and the next WriteLines
        // tries again.
        EndCutRecord();
    }
    // The whole records are reported as stored, so they are synced although the batch failed.
    if (whole > 0 && !buffered_)
        ::fdatasync(fd_);
    errno = error;
    return whole;
}

size_t LogFile::WriteAll(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller.
            if (n == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

// Counted lost when it was cut, a record completed later is in the file after all; only a file that
// cannot be cut (one the system lets grow only) comes to that.
bool LogFile::EndCutRecord() {
    if (!cut_)
        return true;
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || now.st_size != cut_->end) {
        // Another process sharing the file wrote after it: cutting the file would take its lines too.
        cut_.reset();
        return true;
    }
    const int error = errno;
    // Appending continues at the new end, so the next record starts where the fragment did.
    if (::ftruncate(fd_, cut_->start) == 0) {
        cut_.reset();
        errno = error;
        return true;
    }
    const size_t written = WriteAll(cut_->rest);
    // Moved along with the bytes just added, so that the size test still matches on the next call.
    cut_->end += static_cast<off_t>(written);
    cut_->rest.erase(0, written);
    if (!cut_->rest.empty())
        return false;
    cut_.reset();
    return true;
}

void LogFile::FollowRollOver() {
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd_, &mine) != 0)
        return;
    // Device and inode together identify a file. If the path is gone, stat fails and OpenFile
    // creates it anew.
    if (::stat(path_.c_str(), &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev)
        return;
    const int fd = OpenFile();
    // The old descriptor is kept when the new file cannot be opened, so writing goes on in the
    // renamed one.
    if (fd < 0)
        return;
    ::close(fd_);
    fd_ = fd;
    cut_.reset();
}

const std::string& LogFile::ProcessTag() {
    const uint32_t processId = platform::CurrentProcessId();
    // Rebuilt when the id changes, as in a child after fork; otherwise the cached tag serves.
    if (processId != tagProcessId_) {
        tag_ = GetProcessModuleName(processId) + ":" + std::to_string(processId) + " ";
        tagProcessId_ = processId;
    }
    return tag_;
}

int LogFile::WeekRow(int dayOfMonth, int isoWeekday) {
    // Weekday of the 1st, 0 for Monday; adding 7 keeps the remainder from going negative. For
    // Wednesday the 15th it is 2, and (14 + 2) / 7 + 1 gives row 3.
    const int firstWeekday = ((isoWeekday - 1) - (dayOfMonth - 1) % 7 + 7) % 7;
    return (dayOfMonth - 1 + firstWeekday) / 7 + 1;
}

bool LogFile::IsRollOverDue(int64_t nowSeconds, platform::CivilTime& local) const {
    if ((hourMask_ == 0 && weekdayMask_ == 0 && weekMask_ == 0 && monthMask_ == 0) || letGo_)
        return false;
    // A clock set back (a negative difference) is never due.
    const int64_t since = nowSeconds - lastRollOver_;
    // lastRollOver_ starts at 0, so the first write after a start can already be due.
    if (since <= kRollOverIntervalSeconds || !platform::MachineLocalTime(nowSeconds, local))
        return false;
    const int isoWeekday = local.dayOfWeek == 0 ? 7 : local.dayOfWeek;
    const int weekRow = WeekRow(local.day, isoWeekday);
    // Rows 5 and 6 wrap round to bits 0 and 1. A single zero mask makes its test fail, and with it
    // the whole schedule.
    return Bit(hourMask_, local.hour % 24) && Bit(weekdayMask_, isoWeekday - 1) &&
           Bit(weekMask_, (weekRow - 1) % 4) && Bit(monthMask_, local.month - 1);
}

std::string LogFile::ArchiveName(const std::string& path, const platform::CivilTime& local) {
    return path +
           Format("_%04d%02d%02d%02d%02d%02d", local.year, local.month, local.day, local.hour, local.minute,
                  local.second) +
           ".arc";
}

std::string LogFile::MutexName(const std::string& path) {
    // Built from the path's text alone, so processes share the mutex only if they spell the path
    // alike: "/log/a" gives "|log|a".
    std::string name = path;
    for (char& c : name) {
        if (c == '/')
            c = '|';
    }
    return name;
}

void LogFile::DoRollOver(int64_t nowSeconds, const platform::CivilTime& local) {
    WriterGuard guard(*this);
    if (!MoveToArchive(ArchiveName(path_, local)))
        platform::WriteStandardOutput("doRollOver fail\n");
    // Also after a failure, so that the next attempt comes an hour later at the earliest.
    lastRollOver_ = nowSeconds;
}

bool LogFile::MoveToArchive(const std::string& archive) {
    // The caller holds the guard. The sink is not ready while it has no descriptor, so batches
    // begun meanwhile are dropped.
    SetReady(false);
    ::close(fd_);
    fd_ = -1;
    cut_.reset();
    // If the rename fails, the open below finds the same file again and appending continues there.
    if (::rename(path_.c_str(), archive.c_str()) == 0)
        ThreadCompress::Launch(archive);
    else
        platform::WriteStandardOutput(
            Format("Move Log File %s to %s failed GetLastError=%d\n", path_.c_str(), archive.c_str(), errno));
    fd_ = OpenFile();
    // The sink then stays closed, and WriteBatch returns before it could attempt another
    // roll-over.
    if (fd_ < 0)
        return false;
    SetReady(true);
    return true;
}

bool LogFile::Truncate() {
    if (!IsReady() || letGo_)
        return false;
    WriterGuard guard(*this);
    // Its offsets mean nothing once the file is empty.
    cut_.reset();
    return ::ftruncate(fd_, 0) == 0;
}

void LogFile::LetGo() {
    WriterGuard guard(*this);
    // Set before the claim is dropped; from here on IsShared is true and OpenFile claims nothing.
    letGo_ = true;
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}

} // namespace TheTovrik
