/*
 * Registers the current thread with the crash reporter for the object's lifetime, configuring the
 * reporter first. The saved id makes both calls name the same thread.
 */
#include "util/UnhandledExceptionScope.h"

#include "platform/Process.h"
#include "util/CrashReporter.h"

namespace TheTovrik {

UnhandledExceptionScope::UnhandledExceptionScope(const std::string& threadName)
    : threadId_(platform::CurrentThreadId()) {
    CrashReporter::EnsureConfigured();
    CrashReporter::RegisterThread(threadId_, threadName);
}

UnhandledExceptionScope::~UnhandledExceptionScope() {
    CrashReporter::UnregisterThread(threadId_);
}

} // namespace TheTovrik
