/*
 * Reports faults and uncaught exceptions of the registered threads, with the stacks of those
 * threads, to a file named after the program and process. Configure reads the settings, builds the
 * path and installs the handlers beforehand, so that a fault finds them ready in static storage.
 * Faults come in through OnFault and uncaught throws through OnTerminate; both lead to
 * UnhandledExceptionReport, which lets one thread report at a time, has the others stopped, and
 * then ends the process or lets it go on. A fault on the translator thread takes a shorter way:
 * one report, then the end of the process.
 */
#include "util/CrashReporter.h"

#include "platform/FaultSignals.h"
#include "platform/ModuleAddress.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StackCapture.h"
#include "platform/ThreadSnapshot.h"
#include "util/CrashSettings.h"
#include "util/ExceptionNames.h"
#include "util/KQException.h"
#include "util/SEH_Exception.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unistd.h>

namespace TheTovrik {

namespace {

namespace FaultCode = platform::FaultCode;
using platform::FaultContext;
using platform::SignalSafeText;

constexpr size_t kMaxThreads = 256;
constexpr size_t kMaxThreadName = 64;
constexpr size_t kRecordCapacity = 64 * 1024;
// How long a thread has to answer the stop for the stack dump; a loaded machine (sanitizer builds
// on two cores) can take over half a second to schedule it.
constexpr int kStopTimeoutMs = 2000;
// A report not written by then hangs on something a stopped thread holds.
constexpr unsigned kReportTimeoutSeconds = 30;
// Marks a slot of the thread table being filled.
constexpr uint32_t kSlotClaimed = UINT32_MAX;

// The framework threads, readable from a signal handler.
struct ThreadSlot {
    // Zero is a free slot and kSlotClaimed one being filled; any other value is the owner's id.
    // The name is valid only under such an id, which is stored with release after the name and
    // read with acquire before it.
    std::atomic<uint32_t> threadId{0};
    char name[kMaxThreadName] = {};
};
ThreadSlot threads[kMaxThreads];

// Zero turns reports off: a fault or uncaught throw of a registered thread then ends the process
// unreported.
std::atomic<uint32_t> dumpStacks{CrashSettings::kDefaultDumpStacks};
std::atomic<uint32_t> crashAction{CrashSettings::kDefaultCrashAction};
// "<state folder>/<program>-": the report's name without the process id.
char reportPrefix[PATH_MAX];
// Zero until InstallSehTranslator names a thread; a later call from another thread replaces it.
std::atomic<uint32_t> translatorThread{0};
// The thread writing a report; a second fault meanwhile is not reported again.
std::atomic<uint32_t> reportingThread{0};
std::terminate_handler previousTerminate = nullptr;

// One report at a time: these belong to the reporting thread.
char recordBuffer[kRecordCapacity];
// Entry i of these three arrays describes the same stopped thread; StopOtherThreads returns how
// many are filled.
FaultContext stoppedContexts[kMaxThreads];
uint32_t stoppedIds[kMaxThreads];
char stoppedNames[kMaxThreads][kMaxThreadName];

// Cuts the text to fit and terminates it, so size must be at least 1: "abcdef" into 4 bytes gives
// "abc". It allocates nothing, as it also runs while threads are stopped.
void CopyText(const char* text, char* target, size_t size) {
    size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        target[i] = text[i];
    target[i] = '\0';
}

// The result points into the table and is not a copy, so a later rename shows through it.
const char* ThreadNameOf(uint32_t threadId) {
    for (ThreadSlot& slot : threads) {
        if (slot.threadId.load(std::memory_order_acquire) == threadId)
            return slot.name;
    }
    return "N/A";
}

// _exit runs no exit handlers or static destructors, which could wait for a lock that a stopped
// thread holds.
[[noreturn]] void EndProcess() {
    ::_exit(kCrashExitCode);
}

int OpenReportFile() {
    char path[PATH_MAX + 32];
    // One byte is held back for the terminator written below, which open needs. ReportPath builds
    // the same name and has to change together with this.
    SignalSafeText name(path, sizeof path - 1);
    name.Add(reportPrefix).Dec(::getpid()).Add(".crash.log");
    path[name.View().size()] = '\0';
    // Appending keeps an earlier report of the same process, which may have gone on after it.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : STDERR_FILENO;
}

// A report line ends as a log line does.
void WriteRecord(int fd, SignalSafeText& record) {
    std::string_view text = record.View();
    if (text.empty() || text.back() != '\n')
        record.Add("\r\n");
    record.WriteTo(fd);
}

void UnhandledRecord(const FaultContext& context, SignalSafeText& record) {
    record.Add("**** Unhandled exception ")
        .Hex(context.code, 0)
        .Add(" - ")
        .Add(ExceptionCodeName(context.code));
    record.Add(" in process: ").Add(platform::ProgramFileName()).Add(", pid: ").Dec(::getpid());
    record.Add(", thread: ")
        .Hex(context.threadId, 0)
        .Add(". thr. Name: ")
        .Add(ThreadNameOf(context.threadId));
    record.Add(". ****\r\n");
    record.Add("Registers: eax=").Hex(context.eax, 8).Add(" ebx=").Hex(context.ebx, 8);
    record.Add(" ecx=").Hex(context.ecx, 8).Add(" edx=").Hex(context.edx, 8);
    record.Add(" esi=").Hex(context.esi, 8).Add(" edi=").Hex(context.edi, 8);
    record.Add(" eip=").Hex(context.eip, 8).Add(" esp=").Hex(context.esp, 8);
    record.Add(" ebp=").Hex(context.ebp, 8).Add("\r\n");
}

std::string TypeName(const std::type_info* type) {
    if (!type)
        return "N/A";
    int status = 0;
    // __cxa_demangle returns a malloc'ed string, hence free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? readable.get() : type->name();
}

// What a throw nobody caught carried. Built before any thread is stopped: it allocates.
std::string ThrownRecord(const std::exception_ptr& thrown) {
    std::string record = "Exception of type: " + TypeName(thrown.__cxa_exception_type()) + ". ";
    try {
        // Throwing it again is the way to reach the object behind an exception_ptr. A type that no
        // typed handler matches leaves just the type name in the record.
        std::rethrow_exception(thrown);
    } catch (const KQException& e) {
        record += FormatException(e);
        // The exception may derive from both classes; the cast looks at its dynamic type and so
        // finds the second one.
        if (const auto* standard = dynamic_cast<const std::exception*>(&e)) {
            record += "Description: ";
            record += standard->what();
        }
    } catch (const std::exception& e) {
        record += "Description: ";
        record += e.what();
    } catch (...) {
    }
    return record;
}

// count moves on only after a successful capture, so the arrays have no gaps, and a thread that
// does not answer is left out of the report. Each silent one can use up 2 of the watchdog's 30
// seconds, so the two limits belong together.
size_t StopOtherThreads(uint32_t self) {
    size_t count = 0;
    for (ThreadSlot& slot : threads) {
        uint32_t threadId = slot.threadId.load(std::memory_order_acquire);
        if (threadId == 0 || threadId == kSlotClaimed || threadId == self)
            continue;
        if (!platform::StopAndCaptureThread(threadId, stoppedContexts[count], kStopTimeoutMs))
            continue;
        stoppedIds[count] = threadId;
        CopyText(slot.name, stoppedNames[count], kMaxThreadName);
        ++count;
    }
    return count;
}

// The fault itself and the exception's text are written before any thread is stopped, so they are
// in the file even if the rest hangs. All records share one buffer, which is cleared between them.
void WriteReport(const FaultContext& context, const std::string* thrownRecord) {
    int fd = OpenReportFile();
    SignalSafeText record(recordBuffer, sizeof recordBuffer);
    UnhandledRecord(context, record);
    WriteRecord(fd, record);
    if (thrownRecord) {
        record.Clear();
        record.Add(*thrownRecord);
        WriteRecord(fd, record);
    }
    record.Clear();
    record.Add("Dumping thread stacks...\r\n");
    WriteRecord(fd, record);

    // From here on nothing may wait for the heap: a stopped thread can hold its lock.
    size_t stopped = StopOtherThreads(context.threadId);
    record.Clear();
    if (DumpThreadStack(context.threadId, context, record, ThreadNameOf(context.threadId)))
        WriteRecord(fd, record);
    for (size_t i = 0; i < stopped; ++i) {
        record.Clear();
        if (DumpThreadStack(stoppedIds[i], stoppedContexts[i], record, stoppedNames[i]))
            WriteRecord(fd, record);
    }
    if (fd != STDERR_FILENO) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Leaves the file open, since OnFault ends the process right afterwards.
void TranslatorReport(const FaultContext& context) {
    SignalSafeText report(recordBuffer, sizeof recordBuffer);
    SehReport(context, report);
    int fd = OpenReportFile();
    report.WriteTo(fd);
    if (fd != STDERR_FILENO)
        ::fsync(fd);
}

// The translator thread is looked for first, so its own report is used even if it is registered
// too. Faults of threads missing from the table are passed on unreported.
platform::FaultDisposition OnFault(const FaultContext& context) {
    if (context.threadId == translatorThread.load()) {
        TranslatorReport(context);
        EndProcess();
    }
    for (ThreadSlot& slot : threads) {
        if (slot.threadId.load(std::memory_order_acquire) == context.threadId)
            return UnhandledExceptionReport(context) == kExceptionContinueExecution
                       ? platform::FaultDisposition::Continue
                       : platform::FaultDisposition::PassOn;
    }
    return platform::FaultDisposition::PassOn;
}

void OnTerminate() {
    const uint32_t self = platform::CurrentThreadId();
    bool framework = false;
    for (ThreadSlot& slot : threads)
        framework = framework || slot.threadId.load(std::memory_order_acquire) == self;
    std::exception_ptr thrown = std::current_exception();
    // std::terminate can also be called with no exception in flight, for instance by destroying a
    // joinable std::thread; that goes straight to the previous handler.
    if (framework && thrown) {
        FaultContext context;
        context.code = FaultCode::CppException;
        context.threadId = self;
        platform::CaptureThrowContext(context);
        UnhandledExceptionReport(context, thrown);
    }
    if (previousTerminate)
        previousTerminate();
    // A terminate handler must not return.
    std::abort();
}

// Must run once: a second run would store OnTerminate as its own predecessor, and it would call
// itself without end. The snapshots are prepared first because a fault may need them as soon as
// the handler is in place.
void InstallHandlers() {
    platform::PrepareThreadSnapshots();
    platform::InstallFaultHandler(OnFault);
    previousTerminate = std::set_terminate(OnTerminate);
}

} // namespace

int UnhandledExceptionReport(const FaultContext& context, const std::exception_ptr& thrown) {
    const uint32_t self = platform::CurrentThreadId();
    uint32_t idle = 0;
    // On failure the exchange leaves the id of the reporting thread in idle. If that is this
    // thread, the report itself has faulted, and trying again could go on forever.
    if (!reportingThread.compare_exchange_strong(idle, self)) {
        if (idle == self)
            EndProcess();
        // Another thread is already reporting: this one waits until it is let go, and its own
        // fault gets no report.
        platform::WaitUntilResumed();
        return kExceptionContinueSearch;
    }
    if (dumpStacks.load() == 0)
        EndProcess();
    // A breakpoint is no crash: the reporter's place is given back and the thread continues.
    if (context.code == FaultCode::Breakpoint) {
        reportingThread.store(0);
        return kExceptionContinueExecution;
    }
    platform::HoldStoppedThreads();
    // Armed before the report stops any thread, so that a hang from then on still ends the
    // process.
    platform::ArmWatchdog(kReportTimeoutSeconds, kCrashExitCode);
    try {
        if (thrown) {
            // Built here, while the other threads still run, because it allocates.
            std::string thrownRecord = ThrownRecord(thrown);
            WriteReport(context, &thrownRecord);
        } else {
            WriteReport(context, nullptr);
        }
    } catch (...) {
        EndProcess();
    }
    if (crashAction.load() == CrashSettings::kEndProcess)
        EndProcess();
    // Reached only when the process is to go on. The watchdog has to be disarmed or it would end
    // the process later, and the reporter's place is freed last, once the threads run again.
    platform::DisarmWatchdog();
    platform::ResumeStoppedThreads();
    reportingThread.store(0);
    return kExceptionContinueSearch;
}

// Prints the frames already captured in context and walks no stack itself; with no frames only the
// heading and the closing line appear. A frame without a symbol reads "module!<No Symbols>".
bool DumpThreadStack(uint32_t threadId, const FaultContext& context, SignalSafeText& text, const char* name) {
    text.Add("\r\n ---> Stack trace for thread: 0x").Hex(threadId, 0, true).Add(", Name: ").Add(name);
    text.Add(", PID: ").Dec(::getpid()).Add(" <---\r\n");
    for (size_t i = 0; i < context.frameCount; ++i) {
        platform::SymbolInfo symbol;
        bool named = platform::FindSymbol(context.frames[i], symbol);
        text.Add(symbol.module ? symbol.module : "<no module>").Add('!');
        if (named)
            text.Add(symbol.name).Add(" + ").Dec(static_cast<int64_t>(symbol.displacement)).Add(" bytes\r\n");
        else
            text.Add("<No Symbols>\r\n");
    }
    text.Add("---> End stack trace <---\r\n");
    return true;
}

// An alternate signal stack belongs to one thread, so this has to run on the thread it is meant
// for. With it a handler can still run after that thread's own stack has overflowed. Calling again
// keeps the existing one.
void InstallSehTranslator() {
    CrashReporter::EnsureConfigured();
    // The GUI thread keeps it for the rest of its life.
    thread_local std::unique_ptr<platform::AlternateSignalStack> alternateStack;
    if (!alternateStack)
        alternateStack = std::make_unique<platform::AlternateSignalStack>();
    translatorThread.store(platform::CurrentThreadId());
}

// Can be called again to read the settings anew; the handlers are installed only the first time,
// and after the path, so that the first fault already has a file to go to.
void CrashReporter::Configure() {
    static std::once_flag installed;
    const std::string program = platform::ProgramBaseName();
    CrashSettings settings = CrashSettings::Read(program);
    dumpStacks.store(settings.dumpStacks);
    crashAction.store(settings.crashAction);
    const std::string folder = platform::StateFolder();
    platform::MakeFolders(folder, 0700);
    CopyText((folder + "/" + program + "-").c_str(), reportPrefix, sizeof reportPrefix);
    std::call_once(installed, InstallHandlers);
}

void CrashReporter::EnsureConfigured() {
    // Separate from the flag in Configure: this one limits the automatic call, that one the
    // installation, which direct calls share.
    static std::once_flag configured;
    std::call_once(configured, Configure);
}

std::string CrashReporter::ReportPath() {
    return reportPrefix + std::to_string(::getpid()) + ".crash.log";
}

// Register an id once: a second call would take a second slot, and UnregisterThread frees only
// one. When all 256 slots are taken the thread stays out of the table, and its faults are passed
// on.
void CrashReporter::RegisterThread(uint32_t threadId, const std::string& name) {
    for (ThreadSlot& slot : threads) {
        uint32_t expected = 0;
        if (!slot.threadId.compare_exchange_strong(expected, kSlotClaimed))
            continue;
        CopyText(name.c_str(), slot.name, sizeof slot.name);
        // Stored last, so that whoever sees the id also sees the finished name.
        slot.threadId.store(threadId, std::memory_order_release);
        return;
    }
}

// An id that is not in the table changes nothing. While the slot is claimed, the thread does not
// count as registered.
void CrashReporter::RenameThread(uint32_t threadId, const std::string& name) {
    for (ThreadSlot& slot : threads) {
        uint32_t expected = threadId;
        // Taken out of the table while its name changes, so that no report reads half a name.
        if (!slot.threadId.compare_exchange_strong(expected, kSlotClaimed))
            continue;
        CopyText(name.c_str(), slot.name, sizeof slot.name);
        slot.threadId.store(threadId, std::memory_order_release);
        return;
    }
}

// Due before the thread ends, since the system may give its id to a new thread. The old name stays
// behind until the slot is filled again.
void CrashReporter::UnregisterThread(uint32_t threadId) {
    for (ThreadSlot& slot : threads) {
        uint32_t expected = threadId;
        if (slot.threadId.compare_exchange_strong(expected, 0))
            return;
    }
}

} // namespace TheTovrik
