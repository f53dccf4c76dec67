/*
 * Answers name queries and renames threads by id, passing each call on to the platform layer,
 * ThreadBase or ThreadMap.
 */
#include "util/OS.h"

#include "platform/Process.h"
#include "util/ThreadBase.h"
#include "util/ThreadMap.h"

namespace TheTovrik {

std::string GetProcessModuleName(uint32_t processId) {
    return platform::ProcessModuleName(processId);
}

std::string GetThreadName(uint32_t threadId) {
    return ThreadBase::NameOf(threadId);
}

bool SetThreadNameById(const std::string& name, uint32_t threadId) {
    // WithThread's result is returned as it is, so false means that the rename did not run.
    return ThreadMap::Instance().WithThread(threadId, [&name](ThreadBase& thread) { thread.SetName(name); });
}

bool SetDebuggerNameById(const std::string& name, uint32_t threadId) {
    // Calls SetThreadName, not SetName as above.
    return ThreadMap::Instance().WithThread(threadId,
                                            [&name](ThreadBase& thread) { thread.SetThreadName(name); });
}

} // namespace TheTovrik
