/*
 * Turns hardware fault signals into a FaultContext and gives it to the one installed handler.
 * OnFault reads the registers, derives the code, walks the stack and calls the handler, whose
 * answer decides whether PassOn restores the earlier action. A thread that makes an
 * AlternateSignalStack also records the low end of its own stack, which FaultCodeOf needs to tell
 * an overflow from a bad access. The watchdog borrows SIGALRM to end a process whose report hangs.
 */
#include "platform/FaultSignals.h"

#include "platform/ModuleAddress.h"
#include "platform/StackCapture.h"

#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// A fault this far below the lowest address of the thread's stack ran into its guard area.
constexpr uintptr_t kGuardReach = 64 * 1024;

std::atomic<FaultHandler> currentHandler{nullptr};
// The lowest address of the calling thread's stack, known once it has an alternate stack.
thread_local uintptr_t stackLow = 0;

uintptr_t LowestStackAddress() {
    pthread_attr_t attributes;
    // The 0 returned on failure switches off the stack overflow test in FaultCodeOf.
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return 0;
    void* base = nullptr;
    size_t size = 0;
    ::pthread_attr_getstack(&attributes, &base, &size);
    ::pthread_attr_destroy(&attributes);
    return reinterpret_cast<uintptr_t>(base);
}

// What handled each fault signal before us (the default, or a sanitizer's handler).
struct sigaction previousActions[std::size(kFaultSignals)];

// Gives the fault to whoever handled it before us.
void PassOn(int signal, const siginfo_t* info) {
    // Restores the old action for the whole process, so later signals of this kind no longer reach
    // OnFault.
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    }
    // A fault of the instruction itself comes again when this handler returns, with its own
    // details; a breakpoint or a sent signal has to be raised again (blocked until we return).
    if (signal == SIGTRAP || info->si_code <= 0)
        ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal);
}

void OnFault(int signal, siginfo_t* info, void* signalContext) {
    // The interrupted code may go on after this handler and must find its errno unchanged.
    int savedErrno = errno;
    FaultContext context;
    ReadSignalRegisters(signalContext, context);
    context.threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    context.code = FaultCodeOf(signal, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr), stackLow);
    CaptureInterruptedStack(context);
    FaultHandler handler = currentHandler.load();
    // A null handler passes every fault on. Continue merely returns, so an instruction that really
    // faulted would run and fault again.
    if (!handler || handler(context) == FaultDisposition::PassOn)
        PassOn(signal, info);
    errno = savedErrno;
}

void InstallSignalHandlers() {
    // Loads what the first walk and the first lookup would otherwise load inside a handler.
    ProgramFileName();
    FaultContext warmUp;
    CaptureThrowContext(warmUp);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        // SA_ONSTACK takes effect only on threads that have an alternate stack; elsewhere the
        // handler runs on the ordinary stack, and an exhausted one leaves it no room.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(kFaultSignals[i], &action, &previousActions[i]);
    }
}

int watchdogExitCode = 0;
unsigned alarmBeforeWatchdog = 0;
struct sigaction actionBeforeWatchdog;

// _exit runs no exit handlers or destructors, which might wait for the same lock as the stuck
// report.
void OnWatchdog(int) {
    ::_exit(watchdogExitCode);
}

} // namespace

void ArmWatchdog(unsigned seconds, int exitCode) {
    // Set before the alarm starts, since OnWatchdog reads it. There is one set of saved values, so
    // arm and disarm calls must come in pairs and not nest.
    watchdogExitCode = exitCode;
    struct sigaction action {};
    action.sa_handler = OnWatchdog;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &actionBeforeWatchdog);
    // alarm returns the seconds an earlier alarm had left, or 0. If 30 were left, DisarmWatchdog
    // starts it again with 30, however long the watchdog ran.
    alarmBeforeWatchdog = ::alarm(seconds);
}

void DisarmWatchdog() {
    ::alarm(0);
    ::sigaction(SIGALRM, &actionBeforeWatchdog, nullptr);
    ::alarm(alarmBeforeWatchdog);
}

void InstallFaultHandler(FaultHandler handler) {
    static std::once_flag installed;
    // Stored before the signals are hooked, so the first fault finds it. Later calls only swap the
    // pointer.
    currentHandler.store(handler);
    std::call_once(installed, InstallSignalHandlers);
}

uint32_t FaultCodeOf(int signal, int signalCode, uintptr_t faultAddress, uintptr_t lowestStackAddress) {
    switch (signal) {
    case SIGSEGV:
        // With the lowest address at 0x7000000, faults from 0x6FF0000 to 0x7000FFF count as
        // overflow: 64 KiB below it and one page above. 0 means the address is unknown.
        if (lowestStackAddress != 0 && faultAddress < lowestStackAddress + 4096 &&
            faultAddress + kGuardReach >= lowestStackAddress)
            return FaultCode::StackOverflow;
        return FaultCode::AccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? FaultCode::DatatypeMisalignment : FaultCode::InPageError;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return FaultCode::IntDivideByZero;
        case FPE_INTOVF:
            return FaultCode::IntOverflow;
        case FPE_FLTDIV:
            return FaultCode::FltDivideByZero;
        case FPE_FLTOVF:
            return FaultCode::FltOverflow;
        case FPE_FLTUND:
            return FaultCode::FltUnderflow;
        case FPE_FLTRES:
            return FaultCode::FltInexactResult;
        case FPE_FLTSUB:
            return FaultCode::ArrayBoundsExceeded;
        // FPE_FLTINV ends here, as does a SIGFPE sent by a process.
        default:
            return FaultCode::FltInvalidOperation;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? FaultCode::PrivilegedInstruction
                                                                    : FaultCode::IllegalInstruction;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? FaultCode::SingleStep : FaultCode::Breakpoint;
    default:
        return FaultCode::AccessViolation;
    }
}

AlternateSignalStack::AlternateSignalStack() {
    stackLow = LowestStackAddress();
    memory_ = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory_ == MAP_FAILED) {
        // MAP_FAILED is not null, and the destructor tests for null before unmapping.
        memory_ = nullptr;
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = kSize;
    stack_t previous{};
    installed_ = ::sigaltstack(&stack, &previous) == 0;
    previousBase_ = previous.ss_sp;
    previousSize_ = previous.ss_size;
    // Only SS_DISABLE is kept: a thread that had no alternate stack reports it, and the destructor
    // then switches the alternate stack off again.
    previousFlags_ = previous.ss_flags & SS_DISABLE;
}

AlternateSignalStack::~AlternateSignalStack() {
    // The earlier stack goes back before the memory is unmapped; otherwise a signal in between
    // would run on memory that is gone.
    if (installed_) {
        stack_t previous{};
        previous.ss_sp = previousBase_;
        previous.ss_size = previousSize_;
        previous.ss_flags = previousFlags_;
        ::sigaltstack(&previous, nullptr);
    }
    if (memory_)
        ::munmap(memory_, kSize);
}

} // namespace TheTovrik::platform
