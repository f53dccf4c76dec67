/*
 * Exercises the parts a crash report is built from: text written into a fixed buffer, signals
 * turned into report codes, addresses resolved to module, section and symbol, and another thread
 * stopped to read its stack. The tests stand apart and share no state of their own. The thread
 * tests do need an order: prepare the snapshots, choose to hold stopped threads, capture, and
 * resume before waking or joining the worker.
 */
#include "platform/FaultSignals.h"
#include "../common/BoundedWait.h"
#include "platform/ModuleAddress.h"
#include "platform/Process.h"
#include "platform/SignalSafeText.h"
#include "platform/ThreadSnapshot.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>

namespace TheTovrik::platform {
namespace {

TEST(SignalSafeTextTest, FormatsNumbersAndCutsAtItsCapacity) {
    char buffer[64];
    SignalSafeText text(buffer, sizeof buffer);
    // The second argument of Hex is the least number of digits, filled up with zeros: 0x10 at 8
    // gives 00000010, while 0x1a2b at 0 gives its four digits. The third argument turns them to
    // upper case.
    text.Add("code ").Hex(0xC0000005, 8).Add(' ').Hex(0x10, 8).Add(' ').Hex(0x1a2b, 0, true);
    // Dec pads with spaces on the left, so 7 at width 3 becomes two spaces and a 7.
    text.Add(' ').Dec(-42).Add('|').Dec(7, 3).Add('|').Dec(0);
    EXPECT_EQ(text.View(), "code c0000005 00000010 1A2B -42|  7|0");

    char small[6];
    SignalSafeText cut(small, sizeof small);
    // Eleven characters go into six bytes: abc and three of the eight f digits stay, the rest is
    // dropped. Text fills the whole buffer, so the view's end comes from a counted length, not
    // from a closing zero.
    cut.Add("abc").Hex(0xFFFFFFFF, 8);
    EXPECT_EQ(cut.View(), "abcfff");
    cut.Clear();
    // The lowest int64_t has no positive counterpart, so its digits cannot be had by plain
    // negation. Of -9223372036854775808 the first six characters fit, which also shows that Clear
    // gave back the full capacity.
    cut.Dec(INT64_MIN);
    EXPECT_EQ(cut.View(), "-92233");
}

TEST(FaultCodeTest, SignalsMapToTheirReportCodes) {
    struct Case {
        int signal;
        int code;
        uintptr_t address;
        uintptr_t stackLow;
        uint32_t expected;
    };
    constexpr uintptr_t kStackLow = 0x7f0000100000;
    // The address decides between the first two rows: 0x10 lies far from the stack, while 8 bytes
    // below its low end counts as an overflow. In the third row the low end is passed as 0, and an
    // address that looks like stack stays an access violation.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0x10, kStackLow, FaultCode::AccessViolation},
        {SIGSEGV, SEGV_MAPERR, kStackLow - 8, kStackLow, FaultCode::StackOverflow},
        {SIGSEGV, SEGV_ACCERR, kStackLow - 4096, 0, FaultCode::AccessViolation},
        {SIGBUS, BUS_ADRALN, 0x11, 0, FaultCode::DatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, 0x1000, 0, FaultCode::InPageError},
        {SIGFPE, FPE_INTDIV, 0, 0, FaultCode::IntDivideByZero},
        {SIGFPE, FPE_INTOVF, 0, 0, FaultCode::IntOverflow},
        {SIGFPE, FPE_FLTDIV, 0, 0, FaultCode::FltDivideByZero},
        {SIGFPE, FPE_FLTINV, 0, 0, FaultCode::FltInvalidOperation},
        {SIGILL, ILL_ILLOPC, 0, 0, FaultCode::IllegalInstruction},
        {SIGILL, ILL_PRVOPC, 0, 0, FaultCode::PrivilegedInstruction},
        {SIGTRAP, TRAP_BRKPT, 0, 0, FaultCode::Breakpoint},
        {SIGTRAP, TRAP_TRACE, 0, 0, FaultCode::SingleStep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaultCodeOf(c.signal, c.code, c.address, c.stackLow), c.expected)
            << c.signal << " " << c.code;
}

TEST(ModuleAddressTest, AnAddressOfTheProgramLiesInOneOfItsSegments) {
    char module[kMaxModuleName];
    uint32_t section = 0;
    uintptr_t offset = 0;
    auto address = reinterpret_cast<uintptr_t>(&FaultCodeOf);
    ASSERT_TRUE(GetLogicalAddress(address, module, sizeof module, section, offset));
    EXPECT_STREQ(module, ProgramFileName());
    // Sections count from 1, which leaves 0 to mean that no module was found, as the next test
    // expects.
    EXPECT_GE(section, 1u);
    EXPECT_LT(offset, address);
    EXPECT_EQ(GetOwnModulePath(), ProgramFileName());
}

TEST(ModuleAddressTest, AnAddressInsideNoModuleHasNoNameSectionOrOffset) {
    // The outputs start with leftovers on purpose: a failed lookup must clear all three, or a
    // report would show the module of an earlier address.
    char module[kMaxModuleName] = "stale";
    uint32_t section = 9;
    uintptr_t offset = 9;
    EXPECT_FALSE(GetLogicalAddress(0x10, module, sizeof module, section, offset));
    EXPECT_STREQ(module, "");
    EXPECT_EQ(section, 0u);
    EXPECT_EQ(offset, 0u);
}

// Internal linkage: never in the program's dynamic symbol table, only in its own.
__attribute__((noinline)) int ProgramTableTestFunction(int value) {
    return value * 7 + 3;
}

TEST(ModuleAddressTest, AFunctionOfTheProgramIsNamedFromItsOwnSymbolTable) {
    auto start = reinterpret_cast<uintptr_t>(&ProgramTableTestFunction);
    SymbolInfo symbol;
    // One byte past the start is still inside the function, so the lookup has to find the symbol
    // that covers the address and report the distance, here 1, rather than match the start
    // exactly.
    ASSERT_TRUE(FindSymbol(start + 1, symbol));
    EXPECT_NE(std::string(symbol.name).find("ProgramTableTestFunction"), std::string::npos) << symbol.name;
    EXPECT_EQ(symbol.displacement, 1u);
    EXPECT_STREQ(symbol.module, ProgramFileName());
    EXPECT_FALSE(FindExportedSymbol(start + 1, symbol));
}

TEST(ModuleAddressTest, AFunctionOfASharedLibraryIsNamedByTheLoader) {
    SymbolInfo symbol;
    ASSERT_TRUE(FindExportedSymbol(reinterpret_cast<uintptr_t>(&::getpid), symbol));
    // The C library's own name or its alias.
    EXPECT_NE(std::string(symbol.name).find("getpid"), std::string::npos) << symbol.name;
    EXPECT_STRNE(symbol.module, ProgramFileName());
}

TEST(ModuleAddressTest, AReturnAddressIsNamedByTheCallBeforeIt) {
    // An exported function of the C library, one byte past its start as a return address.
    auto start = reinterpret_cast<uintptr_t>(&::getpid);
    SymbolInfo exact;
    ASSERT_TRUE(FindSymbol(start, exact));
    EXPECT_EQ(exact.displacement, 0u);
    SymbolInfo returned;
    // One byte back from start + 1 is the first byte of getpid, so the name agrees with the exact
    // lookup. The displacement is still counted from the return address itself: 1, not 0.
    ASSERT_TRUE(FindSymbol(StackFrame{start + 1, 0, true}, returned));
    EXPECT_EQ(returned.displacement, 1u);
    EXPECT_STREQ(returned.name, exact.name);
    EXPECT_STREQ(returned.module, exact.module);
}

TEST(ThreadSnapshotTest, AStoppedThreadIsReadAndGoesOnOnceResumed) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer holds a signal back until its blocked target wakes";
#endif
    PrepareThreadSnapshots();
    HoldStoppedThreads();
    WaitableEvent ready(true, false);
    std::atomic<uint32_t> threadId{0};
    std::atomic<bool> finished{false};
    WaitableEvent go(true, false);
    std::thread worker([&] {
        // Stored before ready is set, so the main thread cannot read the initial 0 once its wait
        // has succeeded.
        threadId = CurrentThreadId();
        ready.Set();
        go.Wait(kTestWaitLimitMs);
        finished = true;
    });
    ASSERT_TRUE(ready.Wait(kTestWaitLimitMs)) << "the worker thread never started";
    FaultContext context;
    EXPECT_TRUE(StopAndCaptureThread(threadId, context, 5000));
    EXPECT_EQ(context.threadId, threadId.load());
    EXPECT_GT(context.frameCount, 0u);
    EXPECT_NE(context.esp, 0u);
    // Resumed first: it may have been stopped holding the lock of the event.
    ResumeStoppedThreads();
    go.Set();
    worker.join();
    EXPECT_TRUE(finished);
}

TEST(ThreadSnapshotTest, AThreadThatIsGoneIsNotRead) {
    PrepareThreadSnapshots();
    uint32_t gone = 0;
    // Joined within the same statement, so gone is written and its thread has ended before the
    // capture is tried; the capture must then fail rather than return another thread's stack.
    std::thread([&gone] { gone = CurrentThreadId(); }).join();
    FaultContext context;
    EXPECT_FALSE(StopAndCaptureThread(gone, context, 100));
}

} // namespace
} // namespace TheTovrik::platform
