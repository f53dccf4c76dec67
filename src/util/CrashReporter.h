#pragma once

#include "platform/FaultContext.h"
#include "platform/SignalSafeText.h"

#include <cstdint>
#include <exception>
#include <string>

namespace TheTovrik {

// Results of the unhandled-exception filter.
inline constexpr int kExceptionContinueSearch = 0;
inline constexpr int kExceptionContinueExecution = -1;
// How the process ends when a crash ends it.
inline constexpr int kCrashExitCode = 255;

// The filter of every framework thread's body: reports a fault, or a throw nobody caught
// (FaultCode::CppException with the thrown object), into the process's crash report with the
// stacks of all framework threads, then ends the process or passes the fault on as "Crash
// Action" says. The records go to the report file rather than the process log: a signal handler
// cannot post to the logger. A breakpoint is not reported: execution goes on after it.
// Async-signal-safe when no thrown object is given.
int UnhandledExceptionReport(const platform::FaultContext& context,
                             const std::exception_ptr& thrown = nullptr);

// Writes the stack of one thread; true when a stack was written. Async-signal-safe.
bool DumpThreadStack(uint32_t threadId, const platform::FaultContext& context, platform::SignalSafeText& text,
                     const char* name);

// Makes the calling thread (the GUI thread) report its faults as a translated SEH_Exception
// report; the process then ends, since a fault cannot be thrown out of a signal handler.
void InstallSehTranslator();

// The process-wide side of crash reports: settings, report file and the framework threads that
// run under the filter. Everything a handler reads is prepared here beforehand.
class CrashReporter {
public:
    // Reads the crash settings and the report folder again and installs the handlers (once).
    static void Configure();
    // Configures on first use.
    static void EnsureConfigured();

    // $XDG_STATE_HOME/TheTOVRIK/<program>-<pid>.crash.log
    static std::string ReportPath();

    // Framework threads whose faults and uncaught throws the filter reports.
    static void RegisterThread(uint32_t threadId, const std::string& name);
    static void RenameThread(uint32_t threadId, const std::string& name);
    static void UnregisterThread(uint32_t threadId);
};

} // namespace TheTovrik
