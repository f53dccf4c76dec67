/*
 * Crashes processes on purpose and checks what is left behind, and feeds hand-made fault contexts
 * to the code that formats the reports. A crash test may first write machine settings; RunChild
 * then forks, the child configures the reporter and runs the crashing body, and the parent waits
 * and picks up exit status and report file by the child's pid. StackLines cuts one thread's dump
 * out of that report. Settings must be in place before the fork, because the child works with the
 * state it inherits. The crash functions keep their own frames and C names so that the expected
 * texts can name them.
 */
#include "util/CrashReporter.h"
#include "../common/BoundedWait.h"
#include "util/CrashSettings.h"
#include "util/ExceptionNames.h"
#include "util/KQException.h"
#include "util/OS.h"
#include "util/SEH_Exception.h"
#include "util/ThreadBase.h"

#include "../platform/SettingsTestFolder.h"
#include "platform/ModuleAddress.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The functions a crash report should name: exported, so that the report can find them.
extern "C" {

// The store goes to an unmapped low address and is volatile, so it cannot be dropped. With the
// sanitizers switched off here, no inserted check reports the bad pointer first: the fault comes
// from the processor, which is what the reporter has to handle.
__attribute__((noinline, no_sanitize("address", "undefined"))) void CrashTestTouchBadAddress() {
    *reinterpret_cast<volatile int*>(uintptr_t{16}) = 1;
}

// Kept free of sanitizer checks so that a zero divisor reaches the division instruction itself.
__attribute__((noinline, no_sanitize("address", "undefined"))) int CrashTestDivide(int dividend,
                                                                                   int divisor) {
    // The volatile copies hide the values from the optimizer. Called with the constants 1 and 0,
    // the division could otherwise be worked out or removed at compile time, and nothing would
    // trap.
    volatile int a = dividend;
    volatile int b = divisor;
    return a / b;
}

// Puts a known number of frames on the stack: a depth of n gives n + 1 frames of this function
// with CrashTestTouchBadAddress on top, so 2 gives three and 150 gives 151. noipa stops the
// compiler from inlining or cloning it, which would change the count or the names.
__attribute__((noipa)) int CrashTestRecurse(int depth) {
    if (depth == 0) {
        CrashTestTouchBadAddress();
        return 0;
    }
    int result = CrashTestRecurse(depth - 1);
    asm volatile("" ::: "memory"); // keeps the call from becoming a jump
    return result + 1;
}

// The INT_MAX test only gives the recursion a formal end. At 1 KiB or more a level, reaching it
// would take about 2 TiB of stack, so the stack runs out long before.
__attribute__((noinline)) int CrashTestOverflow(int depth) {
    if (depth == INT_MAX)
        return 0;
    // Writing the array before the call and reading it after makes every level really use its
    // stack space. The volatile accesses also keep the recursion from being turned into a loop,
    // which would never overflow.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    int result = CrashTestOverflow(depth + 1);
    asm volatile("" ::: "memory");
    return result + frame[0];
}

// The report is expected to give this file's name as the place of the throw and this function as
// the top frame, so the throw has to stay in this file and in a function that is not inlined.
__attribute__((noinline)) void CrashTestThrowStream() {
    KQ_THROW_STREAM(TheTovrik::kStreamBadFormat);
}

// Jumps to a bad address instead of touching one. The faulting instruction address is then 16
// itself, inside no module, whereas CrashTestTouchBadAddress faults at an instruction of the
// program.
__attribute__((noinline)) void CrashTestCallNowhere() {
    using Function = void (*)();
    volatile uintptr_t nowhere = 16;
    reinterpret_cast<Function>(nowhere)();
}
}

namespace TheTovrik {
namespace {

using platform::FaultContext;
using platform::testing::SettingsTestFolder;

// Bounds a child that does not end by its crash: OnFrameworkThread parks the child's main thread
// for good, so a missed crash would hang. The alarm then kills it with SIGALRM, which neither of
// the two status checks below accepts.
constexpr int kChildTimeoutSeconds = 30;

// Lower-case hex without padding. The result is searched for inside the report, so a short address
// still matches its padded form: 401234 is found in 00401234.
std::string Hex64(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// A framework thread that runs the test's body, then waits for shutdown.
class BodyThread : public ThreadBase {
public:
    // The name matters to the tests: it appears in the crash record and in the header of the
    // thread's stack dump, where StackLines looks for it.
    BodyThread(std::string name, std::function<void()> body)
        : ThreadBase(std::move(name)), body_(std::move(body)) {}
    // The stop has to happen in this destructor. By the time the base destructor runs, body_ is
    // already destroyed, while Run may still be executing it.
    ~BodyThread() override { StopBeforeDestruction(kDestructorStopMs); }

protected:
    void Run() override {
        body_();
        // Keeps the thread alive after a body that returns. The bystander depends on it: its body
        // only sets a flag, yet the thread must still exist when the other one crashes.
        ThreadBase::Run();
    }

private:
    std::function<void()> body_;
};

// status is the raw value from the wait and has to be read through the WIF macros. reportExists is
// kept apart from the text, so that a test can tell a report never written from an empty one.
struct ChildResult {
    int status = 0;
    pid_t pid = 0;
    std::string report;
    bool reportExists = false;
};

// Runs a crash in a forked child with its own report folder and crash settings.
class CrashReportTest : public ::testing::Test {
protected:
    // Takes whole lines in REGEDIT4 form, each with its own line end, and puts them under the key
    // of this program's name.
    void SetMachineSettings(const std::string& values) {
        SettingsTestFolder::Write(settings_.MachineFile(),
                                  "REGEDIT4\n\n[" + CrashSettings::KeyPath(platform::ProgramBaseName()) +
                                      "]\n" + values);
        // Reopened in the parent, before RunChild: the child gets its store through the fork, so a
        // change made after it would not reach the child.
        platform::SettingsStore::Instance().Reopen();
    }

    // Gives back the child's raw status and its report. A body that returns ends the child with
    // status 0 by _exit, which skips the exit handlers and static destructors copied from the test
    // process.
    ChildResult RunChild(const std::function<void()>& body) {
        const std::string stateHome = settings_.Folder() + "/state";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(kChildTimeoutSeconds);
            // What the earlier handling (a sanitizer) prints of a passed-on fault is not ours to check.
            ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
            ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
            // Comes after the state folder is set in the environment, so that the reporter is
            // configured with the test's folder and not the user's.
            CrashReporter::Configure();
            body();
            ::_exit(0);
        }
        ChildResult result;
        result.pid = pid;
        // The report is looked for only after the child has ended; before that it could be missing
        // or half written.
        WaitForChild(pid, &result.status, "the crashing child");
        // The name carries the child's pid, so several children of one program do not share a
        // report.
        const std::string path = stateHome + "/TheTOVRIK/" + platform::ProgramBaseName() + "-" +
                                 std::to_string(pid) + ".crash.log";
        result.reportExists = std::filesystem::exists(path);
        result.report = SettingsTestFolder::Read(path);
        return result;
    }

    // Starts a framework thread in the child and waits there until the crash ends the process.
    static std::function<void()> OnFrameworkThread(std::function<void()> body) {
        // The body is copied into the returned function, which runs later in the child. The locals
        // below are never destroyed, since the loop at the end never leaves; the bystander's
        // reference to running therefore stays valid until the process is gone.
        return [body] {
            // The crash waits until the bystander runs, so it is in the thread table to be dumped.
            std::atomic<bool> running{false};
            BodyThread bystander("Bystander", [&running] { running = true; });
            bystander.Start();
            SpinUntil([&] { return running.load(); }, "the thread to run");
            BodyThread crasher("Crasher", body);
            crasher.Start();
            for (;;)
                ::pause();
        };
    }

    static bool EndedWithCrashCode(int status) {
        // The exit code means something only for a process that exited, so WIFEXITED has to be
        // asked first.
        return WIFEXITED(status) && WEXITSTATUS(status) == kCrashExitCode;
    }
    // Handled as before the filter: by default killed by the signal; a sanitizer reports and exits.
    // The default action ends with the signal; a sanitizer's handler exits with an error or,
    // with abort_on_error, aborts.
    static bool EndedByEarlierHandling(int status) {
        // A child whose body returned exits with 0 and is refused, as is one that ended with the
        // crash code. Among signals only SIGSEGV and SIGABRT count, so this check suits memory
        // faults and not, say, a division by zero.
        return WIFSIGNALED(status)
                   ? WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGABRT
                   : WIFEXITED(status) && WEXITSTATUS(status) != 0 && !EndedWithCrashCode(status);
    }

    // The lines of one thread's stack dump, between its header and its end.
    static std::vector<std::string> StackLines(const std::string& report, const std::string& threadName) {
        // Empty when the thread has no dump in the report. The name is searched together with the
        // text on both sides of it, so the thread's mention in the record at the top or a longer
        // name does not match.
        std::vector<std::string> lines;
        size_t at = report.find(", Name: " + threadName + ", PID: ");
        if (at == std::string::npos)
            return lines;
        at = report.find("\r\n", at) + 2;
        for (;;) {
            size_t end = report.find("\r\n", at);
            std::string line = report.substr(at, end - at);
            // A last line without its line end is dropped, but the whole lines before it are still
            // returned, so a report cut short yields what it has.
            if (end == std::string::npos || line == "---> End stack trace <---")
                return lines;
            lines.push_back(line);
            at = end + 2;
        }
    }

    SettingsTestFolder settings_;
};

// The two tables have different gaps: 0x80000001 is named only for the translator and 0xE06D7363
// only for the record. An unknown code gives an empty string in one and "Unknown exception" in the
// other, and EXPECT_STREQ would tell a null pointer from the empty string.
TEST(ExceptionNamesTest, NamesOfBothTables) {
    struct Case {
        uint32_t code;
        const char* translatorName;
        const char* recordName;
    };
    const Case cases[] = {
        {0xC0000005, "ACCESS_VIOLATION", "STATUS_ACCESS_VIOLATION"},
        {0xC0000094, "INT_DIVIDE_BY_ZERO", "STATUS_INTEGER_DIVIDE_BY_ZERO"},
        {0xC00000FD, "STACK_OVERFLOW", "STATUS_STACK_OVERFLOW"},
        {0x80000003, "BREAKPOINT", "STATUS_BREAKPOINT"},
        {0x80000001, "GUARD_PAGE", "Unknown exception"},
        {0xC0000092, "FLT_STACK_CHECK", "Unknown exception"},
        {0xE06D7363, "", "EXCEPTION_MICROSOFT_CPP"},
        {0x40010005, "", "DBG_CONTROL_C"},
        {0x12345678, "", "Unknown exception"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SehExceptionName(c.code), c.translatorName) << std::hex << c.code;
        EXPECT_STREQ(ExceptionCodeName(c.code), c.recordName) << std::hex << c.code;
    }
}

TEST(SehReportTest, AFaultInsideNoModuleHasAnEmptyModuleAndZeroSectionAndOffset) {
    FaultContext context;
    context.code = 0xC0000005;
    context.address = 0x10;
    // The whole text is compared, including the blank after the offset: the module name follows it
    // and is empty here. With no frames in the context, the column titles still appear.
    EXPECT_STREQ(SEH_Exception(context).what(), "//=====================================================\n"
                                                "Exception code: c0000005 ACCESS_VIOLATION\n"
                                                "Fault address: 00000010 00:00000000 \n"
                                                "\nCall stack:\n"
                                                "Address   Frame\n");
}

TEST(SehReportTest, FramesNameTheirSymbolsOrTheirLogicalAddresses) {
    FaultContext context;
    context.code = 0xC0000094;
    // The code at this address is not run, only looked up, so it just has to lie within the
    // function. The distance from its start comes back as the "+4" expected below.
    context.address = reinterpret_cast<uintptr_t>(&CrashTestDivide) + 4;
    context.frames[0] = {context.address, 0x7000};
    context.frames[1] = {0x20, 0x7100};
    context.frameCount = 2;
    const std::string report = SEH_Exception(context).what();
    const std::string program = platform::ProgramFileName();
    EXPECT_NE(report.find("Exception code: c0000094 INT_DIVIDE_BY_ZERO\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" " + program + "\n\nCall stack:\nAddress   Frame\n"), std::string::npos) << report;
    EXPECT_NE(report.find(Hex64(context.address) + " 00007000 CrashTestDivide+4\n"), std::string::npos)
        << report;
    // A frame in no module falls back to section and offset, both zero. The section has four
    // digits here but two in the fault address line.
    EXPECT_NE(report.find("00000020 00007100 0000:00000000 \n"), std::string::npos) << report;
}

TEST(SehReportTest, AFrameChainWalkShowsLogicalAddressesAndModules) {
    FaultContext context;
    context.code = 0xC0000005;
    context.address = 0x10;
    // This flag alone selects the wider table: the frame is printed with its logical address and
    // module, and two more column titles appear.
    context.frameChain = true;
    context.frames[0] = {0x10, 0x7ff0};
    context.frameCount = 1;
    EXPECT_STREQ(SEH_Exception(context).what(), "//=====================================================\n"
                                                "Exception code: c0000005 ACCESS_VIOLATION\n"
                                                "Fault address: 00000010 00:00000000 \n"
                                                "\nCall stack:\n"
                                                "Address   Frame     Logical addr  Module\n"
                                                "00000010  00007ff0  0000:00000000 \n");
}

TEST(DumpThreadStackTest, WritesModuleAndSymbolOfEachFrame) {
    FaultContext context;
    // Two bytes into the function, which comes back as "+ 2 bytes". The thread id is printed in
    // upper-case hex, and the frames' second values do not appear in this format.
    context.frames[0] = {reinterpret_cast<uintptr_t>(&CrashTestRecurse) + 2, 0};
    context.frames[1] = {0x30, 0};
    context.frameCount = 2;
    char buffer[4096];
    platform::SignalSafeText text(buffer, sizeof buffer);
    EXPECT_TRUE(DumpThreadStack(0x1A2B, context, text, "Worker"));
    EXPECT_EQ(text.View(), "\r\n ---> Stack trace for thread: 0x1A2B, Name: Worker, PID: " +
                               std::to_string(::getpid()) + " <---\r\n" + platform::ProgramFileName() +
                               "!CrashTestRecurse + 2 bytes\r\n"
                               "<no module>!<No Symbols>\r\n"
                               "---> End stack trace <---\r\n");
}

TEST(CrashSettingsTest, MissingOrMistypedValuesKeepTheirDefaults) {
    SettingsTestFolder settings;
    SettingsTestFolder::Write(settings.MachineFile(),
                              "REGEDIT4\n\n[Software\\TheTOVRIK\\Debugging\\Prog]\n"
                              "\"Dump Stacks\"=\"0\"\n\"Crash Action\"=dword:00000002\n");
    platform::SettingsStore::Instance().Reopen();
    CrashSettings read = CrashSettings::Read("Prog");
    EXPECT_EQ(read.dumpStacks, 1u);
    EXPECT_EQ(read.crashAction, 2u);
    CrashSettings missing = CrashSettings::Read("Other");
    EXPECT_EQ(missing.dumpStacks, 1u);
    EXPECT_EQ(missing.crashAction, 1u);
}

TEST_F(CrashReportTest, AFaultOnAFrameworkThreadIsReportedWithEveryThreadsStack) {
    ChildResult child = RunChild(OnFrameworkThread(CrashTestTouchBadAddress));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    const std::string& report = child.report;
    // Stops before the thread id, which the parent cannot know. The comparison at position 0 also
    // shows that nothing precedes the record in the file.
    const std::string head = "**** Unhandled exception c0000005 - STATUS_ACCESS_VIOLATION in process: " +
                             std::string(platform::ProgramFileName()) +
                             ", pid: " + std::to_string(child.pid) + ", thread: ";
    ASSERT_EQ(report.compare(0, head.size(), head), 0) << report;
    EXPECT_NE(report.find(". thr. Name: Crasher. ****\r\nRegisters: eax="), std::string::npos) << report;
    EXPECT_NE(report.find(" ebp="), std::string::npos);
    EXPECT_NE(report.find("\r\nDumping thread stacks...\r\n"), std::string::npos) << report;

    std::vector<std::string> crasher = StackLines(report, "Crasher");
    ASSERT_FALSE(crasher.empty()) << report;
    // The offset depends on the generated code, so it is copied from the line under test: for
    // "prog!CrashTestTouchBadAddress + 14 bytes" the tail "14 bytes" is taken over and only
    // program and function are really compared.
    EXPECT_EQ(crasher[0], std::string(platform::ProgramFileName()) + "!CrashTestTouchBadAddress + " +
                              crasher[0].substr(crasher[0].find(" + ") + 3));
    // The bystander did nothing wrong and was merely waiting; its dump shows that the report
    // covers other threads too.
    EXPECT_FALSE(StackLines(report, "Bystander").empty()) << report;
}

TEST_F(CrashReportTest, TheRecordShowsTheThreadsCurrentName) {
    ChildResult child = RunChild(OnFrameworkThread([] {
        // Renames the thread from within, after it was started as "Crasher". Record and dump must
        // both carry the new name, so neither may rely on the one given at construction.
        SetThreadNameById("Renamed worker", platform::CurrentThreadId());
        CrashTestTouchBadAddress();
    }));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    EXPECT_NE(child.report.find(". thr. Name: Renamed worker. ****\r\n"), std::string::npos) << child.report;
    EXPECT_FALSE(StackLines(child.report, "Renamed worker").empty()) << child.report;
}

TEST_F(CrashReportTest, AStackOverflowIsReportedFromTheAlternateStack) {
    // The overflowing thread has no stack left for a signal handler, so a report can be written
    // only from a stack set aside for it. The code c00000fd must also set this apart from an
    // ordinary bad access, although Linux raises SIGSEGV for both.
    ChildResult child = RunChild(OnFrameworkThread([] { CrashTestOverflow(0); }));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    EXPECT_NE(child.report.find("**** Unhandled exception c00000fd - STATUS_STACK_OVERFLOW in process: "),
              std::string::npos)
        << child.report.substr(0, 400);
    std::vector<std::string> crasher = StackLines(child.report, "Crasher");
    // The recursion is far deeper than the limit, so the dump must be exactly full, starting with
    // the innermost frame.
    ASSERT_EQ(crasher.size(), FaultContext::kMaxFrames);
    EXPECT_NE(crasher[0].find("!CrashTestOverflow + "), std::string::npos) << crasher[0];
}

TEST_F(CrashReportTest, DumpStacksZeroEndsTheProcessWithoutAReport) {
    SetMachineSettings("\"Dump Stacks\"=dword:00000000\n");
    ChildResult child = RunChild(OnFrameworkThread(CrashTestTouchBadAddress));
    // Same exit code as with a report: the setting removes the file, not the way the process ends.
    EXPECT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    EXPECT_FALSE(child.reportExists);
}

TEST_F(CrashReportTest, CrashActionZeroPassesTheFaultOnAfterTheReport) {
    SetMachineSettings("\"Crash Action\"=dword:00000000\n");
    ChildResult child = RunChild(OnFrameworkThread(CrashTestTouchBadAddress));
    // The report is written first and the fault then goes to whatever handled it before, so the
    // status is no longer the crash code while the file is complete.
    EXPECT_TRUE(EndedByEarlierHandling(child.status)) << child.status;
    EXPECT_NE(child.report.find("STATUS_ACCESS_VIOLATION"), std::string::npos) << child.report;
    EXPECT_FALSE(StackLines(child.report, "Crasher").empty()) << child.report;
}

TEST_F(CrashReportTest, ADivisionByZeroIsNamed) {
    // Depends on a processor that traps an integer division by zero, as x86 does.
    ChildResult child = RunChild(OnFrameworkThread([] { CrashTestDivide(1, 0); }));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    EXPECT_NE(
        child.report.find("**** Unhandled exception c0000094 - STATUS_INTEGER_DIVIDE_BY_ZERO in process: "),
        std::string::npos)
        << child.report;
}

TEST_F(CrashReportTest, AThrownKQExceptionIsDescribedWithItsFourFields) {
    ChildResult child = RunChild(OnFrameworkThread(CrashTestThrowStream));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    const std::string& report = child.report;
    EXPECT_NE(report.find("**** Unhandled exception e06d7363 - EXCEPTION_MICROSOFT_CPP in process: "),
              std::string::npos)
        << report;
    // The text stops before the line number, so the throw may move within the file without
    // breaking the test.
    EXPECT_NE(report.find("\r\nException of type: TheTovrik::StreamException. ClassID: 4, ExceptionID: 7, "
                          "FILE: CrashReportTest.cpp, LINE: "),
              std::string::npos)
        << report;
    std::vector<std::string> crasher = StackLines(report, "Crasher");
    ASSERT_FALSE(crasher.empty()) << report;
    // The function that threw must come first, not the C++ runtime's frames that lie above it when
    // the exception is raised.
    EXPECT_NE(crasher[0].find("!CrashTestThrowStream + "), std::string::npos) << report;
}

TEST_F(CrashReportTest, AThrownStandardExceptionShowsItsText) {
    // An exception outside the KQException family has no class or exception id; the report gives
    // its readable type name and its what() text instead.
    ChildResult child = RunChild(OnFrameworkThread([] { throw std::runtime_error("queue overrun"); }));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    EXPECT_NE(child.report.find("\r\nException of type: std::runtime_error. Description: queue overrun\r\n"),
              std::string::npos)
        << child.report;
}

TEST_F(CrashReportTest, AStackDeeperThanAHundredFramesIsCut) {
    // Makes 152 frames before those of the thread's own start: one for the fault and 151 of the
    // recursion. The cut takes the outer end, so the last line kept, index 99, is still a
    // recursion frame.
    ChildResult child = RunChild(OnFrameworkThread([] { CrashTestRecurse(150); }));
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    std::vector<std::string> crasher = StackLines(child.report, "Crasher");
    ASSERT_EQ(crasher.size(), FaultContext::kMaxFrames) << child.report;
    EXPECT_NE(crasher[0].find("!CrashTestTouchBadAddress + "), std::string::npos);
    EXPECT_NE(crasher[99].find("!CrashTestRecurse + "), std::string::npos);
}

#if defined(__x86_64__)
TEST_F(CrashReportTest, ABreakpointIsNotReportedAndExecutionGoesOn) {
    // Runs its own thread instead of using OnFrameworkThread, because this child is meant to
    // survive and choose its exit code: 7 when the thread got past the breakpoint, 8 when the wait
    // ran out.
    ChildResult child = RunChild([] {
        platform::WaitableEvent passed(true, false);
        BodyThread thread("Breaker", [&passed] {
            asm volatile("int3");
            passed.Set();
        });
        thread.Start();
        // The parent reads an exit other than 7 as the breakpoint having stopped the thread.
        ::_exit(passed.Wait(kTestWaitLimitMs) ? 7 : 8);
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 7);
    EXPECT_FALSE(child.reportExists);
}
#endif

TEST_F(CrashReportTest, AFaultOnAnotherThreadIsHandledAsBefore) {
    // A plain std::thread is no framework thread and has no translator installed, so its fault is
    // left to the earlier handling and no file appears.
    ChildResult child = RunChild([] { std::thread(CrashTestTouchBadAddress).join(); });
    EXPECT_TRUE(EndedByEarlierHandling(child.status)) << child.status;
    EXPECT_FALSE(child.reportExists);
}

TEST_F(CrashReportTest, TheTranslatorReportsAFaultOfItsThread) {
    // The child's main thread is no framework thread either; installing the translator is what
    // gets its fault reported. The report then has the translator's layout, without the "****
    // Unhandled exception" record.
    ChildResult child = RunChild([] {
        InstallSehTranslator();
        CrashTestCallNowhere();
    });
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    const std::string head = "//=====================================================\n"
                             "Exception code: c0000005 ACCESS_VIOLATION\n"
                             "Fault address: 00000010 00:00000000 \n"
                             "\nCall stack:\n";
    EXPECT_EQ(child.report.compare(0, head.size(), head), 0) << child.report;
    // The unwinder cannot start at an address outside every module: the frame chain stands in.
    EXPECT_NE(child.report.find("Address   Frame     Logical addr  Module\n00000010  "), std::string::npos)
        << child.report;
}

TEST_F(CrashReportTest, TheTranslatorNamesTheFunctionsOnTheStack) {
    ChildResult child = RunChild([] {
        InstallSehTranslator();
        CrashTestRecurse(2);
    });
    ASSERT_TRUE(EndedWithCrashCode(child.status)) << child.status;
    const std::string& report = child.report;
    EXPECT_NE(report.find("Exception code: c0000005 ACCESS_VIOLATION\nFault address: "), std::string::npos)
        << report;
    // This fault lies inside the program, so the fault line ends with its name and the short
    // column titles follow, unlike the frame chain table of the test above.
    EXPECT_NE(
        report.find(std::string(" ") + platform::ProgramFileName() + "\n\nCall stack:\nAddress   Frame\n"),
        std::string::npos)
        << report;
    // The first match of each name is its topmost frame. Frames are listed from the fault
    // outwards, so the faulting function must stand before its caller in the text.
    size_t fault = report.find(" CrashTestTouchBadAddress+");
    size_t caller = report.find(" CrashTestRecurse+");
    ASSERT_NE(fault, std::string::npos) << report;
    ASSERT_NE(caller, std::string::npos) << report;
    EXPECT_LT(fault, caller);
}

} // namespace
} // namespace TheTovrik
