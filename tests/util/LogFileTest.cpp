/*
 * Checks the log file from one line's format to its life on disk: locking between writers, handing
 * over, full disks, rolling over and compressing archives. A record goes through Write() or
 * WriteBatch(), directly or from an ErrorNotifier, and becomes one line ending in CR LF. At a
 * moment picked by four masks the file is renamed to an archive, which ThreadCompress hands to the
 * configured command. The fixture fixes wall clock, time zone and thread number, so whole files
 * can be compared. Tests that need process limits or a second process fork a child and read its
 * exit status.
 */
#include "util/LogFile.h"
#include "../common/BoundedWait.h"

#include "../platform/SettingsTestFolder.h"
#include "RecordingDestination.h"
#include "ScopedTimeZoneRule.h"
#include "StdoutCapture.h"
#include "platform/Process.h"
#include "platform/WallClock.h"
#include "util/ApplicationLog.h"
#include "util/ErrorInfo.h"
#include "util/ErrorNotifier.h"
#include "util/Logger.h"
#include "util/ThreadCompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

namespace fs = std::filesystem;
using platform::testing::SettingsTestFolder;
using testing::StdoutCapture;

// 2018-07-20 21:05:07.123 UTC.
constexpr int64_t kJuly20Ms = 1532120707123;
// 2026-12-14 23:59:59 UTC, a Monday.
constexpr int64_t kBeforeMidnightMs = 1797292799000;
constexpr int64_t kSecondMs = 1000;
constexpr int64_t kMinuteMs = 60 * kSecondMs;
constexpr int64_t kHourMs = 60 * kMinuteMs;
constexpr int64_t kDayMs = 24 * kHourMs;

std::string ReadFile(const std::string& path) {
    return SettingsTestFolder::Read(path);
}

// Returns bare file names, sorted because a directory is listed in no particular order.
std::vector<std::string> ArchivesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".arc")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A settings folder (no compression command unless a test sets one), a state folder and a log
// folder, all temporary; UTC as the machine's zone; a fixed wall clock.
class LogFileTest : public ::testing::Test {
protected:
    // Points the state folder into the temporary folder, so neither the application log's path nor
    // the compression output touches the user's own files.
    LogFileTest() {
        ::setenv("XDG_STATE_HOME", (settings_.Folder() + "/state").c_str(), 1);
        // Blank, semicolon, dollar sign, brackets and quotes are all special to a shell. A
        // compression command put together as one shell line would break on this path.
        logFolder_ = settings_.Folder() + "/log dir;$(x) 'q'";
        fs::create_directories(logFolder_);
        logPath_ = logFolder_ + "/app.log";
    }
    ~LogFileTest() override {
        // Compression threads may still use the folders, and the members that own those are
        // destroyed right after this body.
        EXPECT_TRUE(ThreadCompress::WaitUntilIdle(20000));
        if (previousState_)
            ::setenv("XDG_STATE_HOME", previousState_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    ErrorInfo Record(const std::string& text, uint32_t id = LogId::Information) {
        ErrorInfo record(id, "LogFileTest.cpp", 7, text);
        record.threadId = 1234;
        return record;
    }
    void SetCompressCommand(const std::string& command) {
        SettingsTestFolder::Write(settings_.MachineFile(), "REGEDIT4\n\n[Software\\TheTOVRIK\\Global]\n"
                                                           "\"CompressCmd\"=\"" +
                                                               command + "\"\n");
        // The store has to be reopened to take up a file written behind its back.
        platform::SettingsStore::Instance().Reopen();
    }
    // A command that prints its argument vector, one word per line in brackets, and exits with
    // the given status.
    std::string RecordingCommand(int status) {
        // The blank in the name is intended: splitting the command at blanks would look for a
        // program that does not exist.
        const std::string path = settings_.Folder() + "/record args " + std::to_string(status) + ".sh";
        // The shell's printf repeats its format for each argument, so every word, with the command
        // itself as "$0" first, gets a bracketed line.
        SettingsTestFolder::Write(path, "#!/bin/sh\nprintf '[%s]\\n' \"$0\" \"$@\"\nexit " +
                                            std::to_string(status) + "\n");
        ::chmod(path.c_str(), 0700);
        return path;
    }
    std::string CompressOutput() { return ReadFile(settings_.Folder() + "/state/TheTOVRIK/compress.out"); }

    // Read while the members are initialised, before the constructor's body replaces the variable.
    // An empty optional means it was not set, and the destructor then removes it again.
    std::optional<std::string> previousState_ =
        std::getenv("XDG_STATE_HOME") ? std::optional<std::string>(std::getenv("XDG_STATE_HOME"))
                                      : std::nullopt;
    SettingsTestFolder settings_;
    ScopedTimeZoneRule utc_{"UTC0"};
    platform::ManualWallClock clock_{kJuly20Ms};
    // Declared after clock_, which it installs, so it is destroyed first and the clock outlives
    // its use.
    platform::ScopedWallClock installed_{clock_};
    std::string logFolder_;
    std::string logPath_;
};

TEST_F(LogFileTest, ALineIsTheTimeTheThreadAndTheTextEndingInCrLf) {
    {
        // With all four masks 0 the file never rolls over, whatever the clock says. The last
        // argument tells whether several writers may share the file.
        LogFile log(logPath_, false, 0, 0, 0, 0, false);
        ASSERT_TRUE(log.IsReady());
        EXPECT_TRUE(log.Write(Record("TIMER: x")));
        EXPECT_TRUE(log.Write(Record("second")));
    }
    EXPECT_EQ(ReadFile(logPath_), "07/20/18 21:05:07.123 Thrd(1234)  TIMER: x\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  second\r\n");
}

TEST_F(LogFileTest, ABatchIsItsRecordsLinesInTheirOrder) {
    {
        LogFile log(logPath_, false, 0, 0, 0, 0, false);
        ASSERT_TRUE(log.IsReady());
        const ErrorInfo first = Record("TIMER: x");
        const ErrorInfo second = Record("", ENOENT);
        const ErrorInfo third = Record("third");
        // The batch takes pointers, which is why the records are named objects that outlive the
        // call.
        EXPECT_TRUE(log.WriteBatch({&first, &second, &third}));
    }
    EXPECT_EQ(ReadFile(logPath_), "07/20/18 21:05:07.123 Thrd(1234)  TIMER: x\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  No such file or directory\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  third\r\n");
}

TEST_F(LogFileTest, MultiProcessLinesCarryTheProcessTag) {
    {
        LogFile log(logPath_, true, 0, 0, 0, 0, true);
        ASSERT_TRUE(log.IsReady());
        EXPECT_TRUE(log.Write(Record("tagged")));
    }
    const uint32_t pid = platform::CurrentProcessId();
    EXPECT_EQ(ReadFile(logPath_), "07/20/18 21:05:07.123 " + platform::ProcessModuleName(pid) + ":" +
                                      std::to_string(pid) + " Thrd(1234)  tagged\r\n");
}

TEST_F(LogFileTest, ARecordWithoutTextIsWrittenWithTheSystemTextOfItsId) {
    {
        LogFile log(logPath_, false, 0, 0, 0, 0, false);
        EXPECT_TRUE(log.Write(Record("", ENOENT)));
        // The fallback text quotes the current errno, so it is set just before the write; EINVAL
        // is the 22 in the expected line.
        errno = EINVAL;
        EXPECT_TRUE(log.Write(Record("", LogId::MessagingTrace)));
    }
    EXPECT_EQ(ReadFile(logPath_),
              "07/20/18 21:05:07.123 Thrd(1234)  No such file or directory\r\n"
              "07/20/18 21:05:07.123 Thrd(1234)  !!! No text for ID 1677656068, OS Error = 22, "
              "Line=7, File=LogFileTest.cpp\r\n");
}

TEST_F(LogFileTest, WritingAppendsToWhatIsThere) {
    SettingsTestFolder::Write(logPath_, "old line\r\n");
    {
        LogFile log(logPath_, false, 0, 0, 0, 0, false);
        EXPECT_TRUE(log.Write(Record("new")));
    }
    EXPECT_EQ(ReadFile(logPath_), "old line\r\n07/20/18 21:05:07.123 Thrd(1234)  new\r\n");
}

TEST_F(LogFileTest, TruncateEmptiesTheFile) {
    LogFile log(logPath_, false, 0, 0, 0, 0, false);
    ASSERT_TRUE(log.Write(Record("gone")));
    EXPECT_TRUE(log.Truncate());
    ASSERT_TRUE(log.Write(Record("kept")));
    EXPECT_EQ(ReadFile(logPath_), "07/20/18 21:05:07.123 Thrd(1234)  kept\r\n");
}

TEST_F(LogFileTest, AFileHeldByAnotherWriterCannotBeOpenedAndDropsRecords) {
    StdoutCapture out;
    LogFile first(logPath_, false, 0, 0, 0, 0, false);
    ASSERT_TRUE(first.IsReady());
    // A writer that does not share keeps the file locked. The second open does not wait for it but
    // fails at once with EWOULDBLOCK.
    LogFile second(logPath_, false, 0, 0, 0, 0, false);
    EXPECT_FALSE(second.IsReady());
    EXPECT_EQ(out.Text(),
              "Open of Log File " + logPath_ + " failed GetLastError=" + std::to_string(EWOULDBLOCK) + "\n");
    // A log that could not be opened accepts records and drops them, so true here does not mean
    // that anything was stored.
    EXPECT_TRUE(second.Write(Record("dropped")));
    EXPECT_FALSE(second.Truncate());
    EXPECT_EQ(ReadFile(logPath_), "");

    // Sharing needs both sides: a writer willing to share is refused too while an exclusive one
    // holds the file.
    LogFile shared(logPath_, false, 0, 0, 0, 0, true);
    EXPECT_FALSE(shared.IsReady());
}

// A program that ends lets its log go before its last waits: the next start opens the file at once,
// and the lines of both are appended whole, none lost, the one that let go unable to empty it.
TEST_F(LogFileTest, AFileLetGoOpensForTheNextWriterAndBothAppendTheirLines) {
    LogFile first(logPath_, false, 0, 0, 0, 0, false);
    ASSERT_TRUE(first.Write(Record("first before")));
    // Gives up the lock but keeps the file open: later writes still append, while Truncate() is
    // refused from here on.
    first.LetGo();
    LogFile second(logPath_, false, 0, 0, 0, 0, false);
    ASSERT_TRUE(second.IsReady());
    ASSERT_TRUE(second.Write(Record("second")));
    ASSERT_TRUE(first.Write(Record("first after")));
    ASSERT_TRUE(second.Write(Record("second again")));
    EXPECT_FALSE(first.Truncate());
    EXPECT_EQ(ReadFile(logPath_), "07/20/18 21:05:07.123 Thrd(1234)  first before\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  second\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  first after\r\n"
                                  "07/20/18 21:05:07.123 Thrd(1234)  second again\r\n");
    // The file is the second's alone now.
    StdoutCapture out;
    // It is the second log's lock that refuses this one, as the first gave its own up above.
    LogFile third(logPath_, false, 0, 0, 0, 0, false);
    EXPECT_FALSE(third.IsReady());
}

// The program lets its log go while the logger's thread is writing to it: no record is lost, and the
// next writer appends its own after the moment it opened the file.
TEST_F(LogFileTest, AFileLetGoWhileTheLoggerWritesKeepsEveryRecord) {
    constexpr int kRecords = 200;
    std::string next;
    {
        ErrorNotifier notifier(ErrorNotifier::Options{false, false});
        auto owned = std::make_unique<LogFile>(logPath_, false, 0, 0, 0, 0, false);
        // The notifier takes ownership on the next line. The object itself does not move, so this
        // reference stays good until the notifier is destroyed.
        LogFile& log = *owned;
        ASSERT_TRUE(notifier.AddDestination(std::move(owned), true, true));
        for (int i = 0; i < kRecords; ++i) {
            ASSERT_TRUE(notifier.Report(LogId::Information, "a.cpp", i, "ending " + std::to_string(i)));
            if (i == kRecords / 2)
                log.LetGo();
        }
        // Records queued in the notifier may still be on their way to the file while this one
        // opens it.
        LogFile second(logPath_, false, 0, 0, 0, 0, false);
        ASSERT_TRUE(second.IsReady());
        ASSERT_TRUE(second.Write(Record("starting")));
        // Waits for the queued records to be written, so the content read below is complete.
        ASSERT_TRUE(notifier.Shutdown(true, ErrorNotifier::kShutdownMs));
    }
    const std::string content = ReadFile(logPath_);
    for (int i = 0; i < kRecords; ++i)
        EXPECT_NE(content.find("  ending " + std::to_string(i) + "\r\n"), std::string::npos) << i;
    EXPECT_NE(content.find(" Thrd(1234)  starting\r\n"), std::string::npos);
    size_t lines = 0;
    for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2))
        ++lines;
    // 200 records and the one "starting" line make 201. With every text found above, this rules
    // out doubled or torn lines.
    EXPECT_EQ(lines, kRecords + 1u);
}

// The file belongs to the writer that opened it after it was let go: only that one rolls it over,
// and the one that let it go follows into the new file.
TEST_F(LogFileTest, AFileLetGoLeavesTheRollOverToItsNewWriterAndFollowsIt) {
    StdoutCapture out;
    clock_.Set(kBeforeMidnightMs);
    // Hour bit 0 alone, with every weekday, the first four week rows and every month, means a
    // roll-over at midnight.
    LogFile first(logPath_, false, 0x00000001, 0x7F, 0xF, 0xFFF, false);
    ASSERT_TRUE(first.Write(Record("a")));
    first.LetGo();
    LogFile second(logPath_, false, 0x00000001, 0x7F, 0xF, 0xFFF, false);
    ASSERT_TRUE(second.IsReady());
    ASSERT_TRUE(second.Write(Record("b")));

    clock_.Advance(2 * kSecondMs); // 2026-12-15 00:00:01
    // It is past midnight, but the first log has let go and only appends: no archive appears yet.
    ASSERT_TRUE(first.Write(Record("c")));
    EXPECT_TRUE(ArchivesIn(logFolder_).empty());
    // The record that triggers the roll-over is written before the file is renamed, so "d" is the
    // last line of the archive.
    ASSERT_TRUE(second.Write(Record("d")));
    ASSERT_TRUE(ThreadCompress::WaitUntilIdle(20000));
    ASSERT_EQ(ArchivesIn(logFolder_), (std::vector<std::string>{"app.log_20261215000001.arc"}));
    // The path now names a new file. The first log has to notice this, or "e" would end up in the
    // archive.
    ASSERT_TRUE(first.Write(Record("e")));
    ASSERT_TRUE(second.Write(Record("f")));

    EXPECT_EQ(ReadFile(logFolder_ + "/app.log_20261215000001.arc"),
              "12/14/26 23:59:59.000 Thrd(1234)  a\r\n"
              "12/14/26 23:59:59.000 Thrd(1234)  b\r\n"
              "12/15/26 00:00:01.000 Thrd(1234)  c\r\n"
              "12/15/26 00:00:01.000 Thrd(1234)  d\r\n");
    EXPECT_EQ(ReadFile(logPath_), "12/15/26 00:00:01.000 Thrd(1234)  e\r\n"
                                  "12/15/26 00:00:01.000 Thrd(1234)  f\r\n");
}

TEST_F(LogFileTest, MultiProcessFilesShareTheFile) {
    LogFile first(logPath_, false, 0, 0, 0, 0, true);
    LogFile second(logPath_, false, 0, 0, 0, 0, true);
    EXPECT_TRUE(first.IsReady());
    EXPECT_TRUE(second.IsReady());
    StdoutCapture out;
    // The refusal also works the other way round: two sharing writers keep an exclusive one out.
    LogFile single(logPath_, false, 0, 0, 0, 0, false);
    EXPECT_FALSE(single.IsReady());
}

TEST_F(LogFileTest, AFailedWriteReturnsFalseAndTheLoggerSaysWhyOnStandardOutput) {
    StdoutCapture out;
    // The device /dev/full opens normally and fails every write with ENOSPC, so only writing goes
    // wrong.
    auto log = std::make_unique<LogFile>("/dev/full", false, 0, 0, 0, 0, false);
    ASSERT_TRUE(log->IsReady());
    // Cleared so that the ENOSPC below can only come from this write.
    errno = 0;
    EXPECT_FALSE(log->Write(Record("lost")));
    EXPECT_EQ(errno, ENOSPC);
    {
        ErrorNotifier notifier(ErrorNotifier::Options{false, false});
        ASSERT_TRUE(notifier.AddDestination(std::move(log), true, true));
        notifier.Report(LogId::Error, "a.cpp", 1, "x");
        notifier.Report(LogId::Error, "a.cpp", 2, "y");
        notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    }
    // One message at the first failure and one count at the end, not one message per record. The
    // count is 2 because the record "lost" was written before the notifier had the log.
    EXPECT_EQ(out.Text(), "Log file /dev/full: writing failed (No space left on device); log records are lost "
                          "until it works again\n"
                          "Log file /dev/full: writing failed to the end; log records lost: 2\n");
}

// A disk that fills while a batch is written (a file size limit stands for it, in a child process of
// its own): the records the disk took whole stay, the one it cut is taken back, and once there is
// room the next record starts a line of its own.
struct CutCase {
    const char* what;
    // The room the disk has left, beyond what is in the file, as the batch of two is written.
    size_t room;
    // How many records of the batch are expected to stay whole, which is also what WriteBatch()
    // returns.
    size_t stored;
};

// The file size limit of the process: writes past it are cut short (EFBIG), as on a full disk.
bool LimitFileSize(rlim_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    // Only the soft limit changes, capped by the hard one, so the same process can raise it again
    // later.
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST_F(LogFileTest, ARecordThatTheDiskCutsShortIsTakenBackAndTheNextStartsItsOwnLine) {
    const std::string before = "07/20/18 21:05:07.123 Thrd(1234)  before\r\n";
    const std::string first = "07/20/18 21:05:07.123 Thrd(1234)  first\r\n";
    const std::string second = "07/20/18 21:05:07.123 Thrd(1234)  second\r\n";
    const std::string after = "07/20/18 21:05:07.123 Thrd(1234)  after\r\n";
    // With these texts "before" takes 42 bytes, "first" 41 and "second" 42. For one record and a
    // head the limit is 42 + 41 + 7 = 90 bytes: "first" stays, 7 bytes of "second" get written and
    // are taken back, and the file ends at 83 bytes.
    const CutCase cases[] = {
        {"no room", 0, 0},
        {"room for a head", 7, 0},
        {"room for one whole", first.size(), 1},
        {"room for one and a head", first.size() + 7, 1},
        {"room for both", first.size() + second.size(), 2},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(logPath_.c_str());
        // The size limit and the ignored signal hold for a whole process, so each case runs in a
        // child that ends with them.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Left alone, SIGXFSZ would end the child at the limit. Ignored, it lets the write
            // return short or fail with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            LogFile log(logPath_, false, 0, 0, 0, 0, false);
            // Each step that fails sets a bit of its own in the exit status, since test failures
            // noted in the child would not reach the parent. A status of 36, for instance, means a
            // wrong count (4) and a failed last write (32).
            int result = log.Write(Record("before")) ? 0 : 1;
            result |= LimitFileSize(before.size() + c.room) ? 0 : 2;
            const ErrorInfo one = Record("first");
            const ErrorInfo two = Record("second");
            errno = 0;
            const size_t stored = log.WriteBatch({&one, &two});
            result |= stored == c.stored ? 0 : 4;
            // errno is looked at only when something was cut; a complete batch need not set it.
            result |= stored == 2 || errno == EFBIG ? 0 : 8;
            result |= LimitFileSize(RLIM_INFINITY) ? 0 : 16;
            result |= log.Write(Record("after")) ? 0 : 32;
            ::_exit(result);
        }
        int status = 0;
        ASSERT_EQ(WaitForChild(pid, &status, "the child writing to a filling disk"), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string stored = c.stored == 0 ? "" : c.stored == 1 ? first : first + second;
        EXPECT_EQ(ReadFile(logPath_), before + stored + after);
    }
}

// A file that may only grow (sealed against shrinking, in a child process of its own) cannot have a
// cut record taken back: nothing else is written until the record's rest is, once there is room.
TEST_F(LogFileTest, ACutRecordThatCannotBeTakenBackIsCompletedBeforeAnythingElse) {
    const std::string copy = logFolder_ + "/sealed copy";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // A file in memory can be sealed against shrinking, which makes cutting the partial record
        // off again fail.
        const int sealed = ::memfd_create("sealed log", MFD_ALLOW_SEALING | MFD_CLOEXEC);
        int result = sealed >= 0 && ::fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK) == 0 ? 0 : 1;
        {
            // The path under /proc/self/fd lets the log open the memory file by name, like any
            // other.
            LogFile log("/proc/self/fd/" + std::to_string(sealed), false, 0, 0, 0, 0, false);
            result |= log.IsReady() ? 0 : 2;
            // Room for the first 7 bytes of a line, so "cut" is stored in part.
            result |= LimitFileSize(7) ? 0 : 4;
            result |= log.Write(Record("cut")) ? 8 : 0;
            // Refused without a byte written: the rest of "cut" has to go first, and there is
            // still no room for it.
            result |= log.Write(Record("lost")) ? 16 : 0;
            result |= LimitFileSize(RLIM_INFINITY) ? 0 : 32;
            // This write first completes the pending line and then adds its own, so "cut" is in
            // the file although its write returned false, and "lost" is not.
            result |= log.Write(Record("after")) ? 0 : 64;
        }
        std::string content(4096, '\0');
        const ssize_t n = ::pread(sealed, content.data(), content.size(), 0);
        content.resize(n > 0 ? static_cast<size_t>(n) : 0);
        // The memory file vanishes with the child, so its content is copied to a file that the
        // parent can read.
        SettingsTestFolder::Write(copy, content);
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(WaitForChild(pid, &status, "the child writing to a file that may only grow"), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(copy), "07/20/18 21:05:07.123 Thrd(1234)  cut\r\n"
                              "07/20/18 21:05:07.123 Thrd(1234)  after\r\n");
}

TEST_F(LogFileTest, TwoProcessesInterleaveWholeLinesOnly) {
    constexpr int kLines = 400;
    // Starts both children together: each blocks in read() until the parent closes the writing
    // end, which ends the read with 0. A child closes its own copy of that end first, or it would
    // keep the pipe open itself.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char go;
            int ok = ::read(gate[0], &go, 1) == 0 ? 0 : 1;
            LogFile log(logPath_, false, 0, 0, 0, 0, true);
            ok |= log.IsReady() ? 0 : 2;
            // One letter per process, so a line mixed from two writers would show by a second
            // letter or a wrong length.
            const std::string text = std::string(200, static_cast<char>('a' + child));
            for (int i = 0; i < kLines; ++i)
                ok |= log.Write(Record(text + " " + std::to_string(i))) ? 0 : 4;
            ::_exit(ok);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]); // both children start writing now
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(WaitForChild(pid, &status, "a logging child"), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const std::string content = ReadFile(logPath_);
    std::map<uint32_t, int> nextPerProcess;
    size_t start = 0;
    int lines = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(start, end - start);
        start = end + 2;
        ++lines;
        // "<time> <module>:<pid> Thrd(1234)  <200 letters> <n>"
        std::istringstream fields(line);
        std::string date, time, tag, thread, text, number;
        fields >> date >> time >> tag >> thread >> text >> number;
        ASSERT_EQ(date + " " + time, "07/20/18 21:05:07.123") << line;
        const uint32_t pid = static_cast<uint32_t>(std::stoul(tag.substr(tag.find(':') + 1)));
        ASSERT_EQ(thread, "Thrd(1234)") << line;
        ASSERT_EQ(text.size(), 200u) << line;
        ASSERT_EQ(text, std::string(200, text[0])) << line;
        // A missing entry starts at 0, so each process's lines must be numbered 0, 1, 2 and so on,
        // with no gap and in order, however the two interleave.
        ASSERT_EQ(std::stoi(number), nextPerProcess[pid]++) << line;
    }
    EXPECT_EQ(lines, 2 * kLines);
    ASSERT_EQ(nextPerProcess.size(), 2u);
    for (const auto& [pid, count] : nextPerProcess)
        EXPECT_EQ(count, kLines) << pid;
}

TEST_F(LogFileTest, RollsOverAtTheFirstRecordAfterTheBoundaryAndNotAgainWithinAnHour) {
    StdoutCapture out;
    clock_.Set(kBeforeMidnightMs);
    {
        // Only hour 0 is in the hour mask, while the other masks leave none of the dates used here
        // out.
        LogFile log(logPath_, false, 0x00000001, 0x7F, 0xF, 0xFFF, false);
        ASSERT_TRUE(log.Write(Record("before midnight")));
        EXPECT_TRUE(ArchivesIn(logFolder_).empty());

        clock_.Advance(2 * kSecondMs); // 2026-12-15 00:00:01
        ASSERT_TRUE(log.Write(Record("first after midnight")));
        ASSERT_TRUE(ThreadCompress::WaitUntilIdle(20000));
        EXPECT_EQ(ArchivesIn(logFolder_), (std::vector<std::string>{"app.log_20261215000001.arc"}));
        // 00:30:01 still lies in the selected hour 0, but the file has rolled over for it already.
        clock_.Advance(30 * kMinuteMs);
        ASSERT_TRUE(log.Write(Record("half past")));
        clock_.Advance(30 * kMinuteMs); // 01:00:01, an hour later but not in the mask
        ASSERT_TRUE(log.Write(Record("one o'clock")));

        // One day and five seconds after 23:59:59 on the 14th is 00:00:04 on the 16th, the next
        // time hour 0 comes round.
        clock_.Set(kBeforeMidnightMs + kDayMs + 5 * kSecondMs); // 2026-12-16 00:00:04
        ASSERT_TRUE(log.Write(Record("next midnight")));
        ASSERT_TRUE(ThreadCompress::WaitUntilIdle(20000));
        clock_.Advance(kSecondMs);
        ASSERT_TRUE(log.Write(Record("fresh")));
    }
    EXPECT_EQ(ArchivesIn(logFolder_),
              (std::vector<std::string>{"app.log_20261215000001.arc", "app.log_20261216000004.arc"}));
    EXPECT_EQ(ReadFile(logFolder_ + "/app.log_20261215000001.arc"),
              "12/14/26 23:59:59.000 Thrd(1234)  before midnight\r\n"
              "12/15/26 00:00:01.000 Thrd(1234)  first after midnight\r\n");
    EXPECT_EQ(ReadFile(logFolder_ + "/app.log_20261216000004.arc"),
              "12/15/26 00:30:01.000 Thrd(1234)  half past\r\n"
              "12/15/26 01:00:01.000 Thrd(1234)  one o'clock\r\n"
              "12/16/26 00:00:04.000 Thrd(1234)  next midnight\r\n");
    EXPECT_EQ(ReadFile(logPath_), "12/16/26 00:00:05.000 Thrd(1234)  fresh\r\n");
    // Without a compression command the archives stay.
    const std::string notSet =
        "Reg<Software\\TheTOVRIK\\Global\\CompressCmd> not set, NO COMPRESSION logfile\n";
    // One message for each of the two archives.
    EXPECT_EQ(out.Text(), notSet + notSet);
}

TEST_F(LogFileTest, AnyMaskZeroMeansNoRollOver) {
    const uint32_t masks[][4] = {{0, 0x7F, 0xF, 0xFFF},
                                 {0xFFFFFF, 0, 0xF, 0xFFF},
                                 {0xFFFFFF, 0x7F, 0, 0xFFF},
                                 {0xFFFFFF, 0x7F, 0xF, 0}};
    // Each row has one mask at 0 and the others wide open. The clock stands at 21:05 on 20 July
    // 2018, in row 4 of its month, so those others would all let a roll-over happen.
    for (const auto& m : masks) {
        LogFile log(logPath_, false, m[0], m[1], m[2], m[3], false);
        ASSERT_TRUE(log.Write(Record("x")));
    }
    EXPECT_TRUE(ArchivesIn(logFolder_).empty());
}

TEST_F(LogFileTest, TheWeekMaskSelectsRowsOfTheMonthCalendar) {
    // 2026-12-15 is in the third row of December 2026 (the 1st is a Tuesday): bit 2.
    clock_.Set(kBeforeMidnightMs + 2 * kSecondMs);
    {
        // 0xB is binary 1011: rows 1, 2 and 4 but not the third, so nothing rolls over. The 0x4
        // below selects the third row alone.
        LogFile log(logPath_, false, 0x1, 0x7F, 0xB, 0xFFF, false);
        ASSERT_TRUE(log.Write(Record("x")));
    }
    EXPECT_TRUE(ArchivesIn(logFolder_).empty());
    StdoutCapture out;
    {
        LogFile log(logPath_, false, 0x1, 0x7F, 0x4, 0xFFF, false);
        ASSERT_TRUE(log.Write(Record("y")));
    }
    ASSERT_TRUE(ThreadCompress::WaitUntilIdle(20000));
    EXPECT_EQ(ArchivesIn(logFolder_).size(), 1u);
}

struct WeekRowCase {
    int day;
    // Counted from 1 for Monday to 7 for Sunday.
    int isoWeekday;
    int row;
};

TEST(LogFileWeekTest, WeekRowIsTheRowOfTheDayInAMondayFirstCalendar) {
    // Rows end on Sundays. If the 1st is a Sunday it fills row 1 alone, the 2nd opens row 2, and
    // Monday the 30th opens row 6. If the 1st is a Tuesday, row 1 ends on the 6th, row 2 on the
    // 13th, and the 15th is in row 3.
    const WeekRowCase cases[] = {
        // A month whose 1st is a Monday.
        {1, 1, 1},
        {6, 6, 1},
        {7, 7, 1},
        {8, 1, 2},
        {14, 7, 2},
        {15, 1, 3},
        {22, 1, 4},
        {29, 1, 5},
        {31, 3, 5},
        // A month whose 1st is a Sunday: six rows.
        {1, 7, 1},
        {2, 1, 2},
        {8, 7, 2},
        {9, 1, 3},
        {30, 1, 6},
        {31, 2, 6},
        // December 2026: the 1st is a Tuesday.
        {1, 2, 1},
        {6, 7, 1},
        {7, 1, 2},
        {15, 2, 3},
        {31, 4, 5},
    };
    for (const WeekRowCase& c : cases)
        EXPECT_EQ(LogFile::WeekRow(c.day, c.isoWeekday), c.row) << c.day << " " << c.isoWeekday;
}

TEST(LogFileNameTest, ArchiveAndMutexNamesComeFromThePath) {
    platform::CivilTime local;
    local.year = 2026;
    local.month = 3;
    local.day = 4;
    local.hour = 5;
    local.minute = 6;
    local.second = 7;
    // Each part of the time is padded with zeros to a fixed width, so sorting the names of one
    // log's archives also sorts them by time.
    EXPECT_EQ(LogFile::ArchiveName("/var/log/a.log", local), "/var/log/a.log_20260304050607.arc");
    // Slashes become bars, so the whole path is one flat name, and processes that log to one path
    // arrive at the same mutex.
    EXPECT_EQ(LogFile::MutexName("/var/log/a.log"), "|var|log|a.log");
}

TEST_F(LogFileTest, TheCompressionCommandGetsItsArgumentsAsSeparateWords) {
    const std::string command = RecordingCommand(0);
    SetCompressCommand(command);
    const std::string archive = logFolder_ + "/app.log_20261215000001.arc";
    SettingsTestFolder::Write(archive, "archived\r\n");
    // Called directly, so the command has finished on return and no waiting is needed.
    ThreadCompress::Compress(archive);
    EXPECT_EQ(CompressOutput(), "[" + command + "]\n[-r]\n[" + archive + "]\n");
    // The script only prints its arguments, so it is Compress() that removes the archive after
    // status 0.
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(LogFileTest, AFailingCompressionCommandLeavesTheArchive) {
    const std::string command = RecordingCommand(3);
    SetCompressCommand(command);
    const std::string archive = logFolder_ + "/app.log_20261215000001.arc";
    SettingsTestFolder::Write(archive, "archived\r\n");
    StdoutCapture out;
    ThreadCompress::Compress(archive);
    // Any further copy of these records may not exist, so the archive goes only when the command
    // reports success.
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(out.Text(), " " + command + " -r " + archive + " ended with status 3, archive kept\n");
}

TEST_F(LogFileTest, AMissingCompressionCommandIsReportedAndTheArchiveStays) {
    SetCompressCommand(settings_.Folder() + "/no such command");
    const std::string archive = logFolder_ + "/app.log_20261215000001.arc";
    SettingsTestFolder::Write(archive, "archived\r\n");
    StdoutCapture out;
    ThreadCompress::Compress(archive);
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(out.Text(), " CreateProcess " + settings_.Folder() + "/no such command -r " + archive +
                              " fail, err = " + std::to_string(ENOENT) + "\n");
}

TEST_F(LogFileTest, ARollOverCompressesTheArchiveOnItsOwnThread) {
    SetCompressCommand(RecordingCommand(0));
    // One second past midnight: the first record written is already the one that rolls the file
    // over.
    clock_.Set(kBeforeMidnightMs + 2 * kSecondMs);
    {
        LogFile log(logPath_, false, 0x1, 0x7F, 0xF, 0xFFF, false);
        ASSERT_TRUE(log.Write(Record("rolled")));
        // The command runs on a thread of its own, so its output and the removed archive can be
        // checked only after this wait.
        ASSERT_TRUE(ThreadCompress::WaitUntilIdle(20000));
        ASSERT_TRUE(log.Write(Record("after")));
    }
    EXPECT_TRUE(ArchivesIn(logFolder_).empty());
    EXPECT_NE(CompressOutput().find("[" + logFolder_ + "/app.log_20261215000001.arc]\n"), std::string::npos);
    EXPECT_EQ(ReadFile(logPath_), "12/15/26 00:00:01.000 Thrd(1234)  after\r\n");
}

TEST_F(LogFileTest, ALogFileWrittenThroughTheNotifierKeepsEveryRecord) {
    {
        // No explicit shutdown here: the notifier's destructor at the end of the block has to
        // write out what is still queued before the file is read.
        ErrorNotifier notifier(ErrorNotifier::Options{false, false});
        auto log = std::make_unique<LogFile>(logPath_, true, 0, 0, 0, 0, false);
        ASSERT_TRUE(log->IsReady());
        ASSERT_TRUE(notifier.AddDestination(std::move(log), true, true));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(notifier.Report(LogId::Information, "a.cpp", i, "line " + std::to_string(i)));
    }
    const std::string content = ReadFile(logPath_);
    size_t lines = 0;
    for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 100u);
    EXPECT_NE(content.find("  line 99\r\n"), std::string::npos);
}

TEST_F(LogFileTest, TheApplicationLogLivesInTheStateFolder) {
    // The path follows XDG_STATE_HOME, which the fixture's constructor has set.
    EXPECT_EQ(ApplicationLogPath(), settings_.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
}

} // namespace
} // namespace TheTovrik
