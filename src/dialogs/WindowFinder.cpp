/*
 * Finds a top-level window by passing a snapshot of the desktop's windows to EnumProc, one by one,
 * until it returns false. Both searches set their criteria first and then run Enumerate, which
 * resets the result. The snapshot stays in windows_ during the walk because the owner lookup
 * searches it too.
 */
#include "dialogs/WindowFinder.h"
#include "util/TextCase.h"

#include "platform/Process.h"
#include "util/ProcessInfo.h"

#include <algorithm>

namespace TheTovrik {

bool WindowFinder::FindByThread(uint32_t wantedProcessId, uint32_t wantedThreadId) {
    byThread = true;
    processId = wantedProcessId;
    threadId = wantedThreadId;
    return Enumerate();
}

bool WindowFinder::FindByExeName(const std::string& path) {
    byThread = false;
    exeName = path;
    // Both ids are results here; clearing them keeps those of an earlier search from passing the
    // threadId test below.
    threadId = 0;
    processId = 0;
    return Enumerate() && threadId != 0;
}

bool WindowFinder::Enumerate() {
    found = 0;
    windows_ = platform::EnumerateTopLevelWindows();
    for (const platform::TopLevelWindow& window : windows_) {
        if (!EnumProc(window))
            break;
    }
    windows_.clear();
    return found != 0;
}

bool WindowFinder::EnumProc(const platform::TopLevelWindow& window) {
    if (visibleOnly && !window.visible)
        return true;
    if (byThread) {
        if (window.processId == processId && window.threadId == threadId)
            found = window.window;
        return found == 0;
    }
    // Windows of this process are passed over, so a program looking for another instance of its
    // own executable does not find itself.
    if (window.processId == platform::CurrentProcessId() || !RunsExe(window.processId))
        return true;
    found = window.window;
    threadId = window.threadId;
    processId = window.processId;
    // Owners form a chain, but a desktop that reports a loop must not hold the walk.
    const platform::TopLevelWindow* child = &window;
    // Climbs while the owner is in the snapshot and runs the same executable. With two windows
    // owning each other, the walk ends after at most windows_.size() steps.
    for (size_t steps = 0; steps < windows_.size() && child->owner != 0; ++steps) {
        const platform::TopLevelWindow* owner = FindWindow(child->owner);
        if (!owner || !RunsExe(owner->processId))
            break;
        found = owner->window;
        child = owner;
    }
    return false;
}

// A process whose name cannot be obtained counts as no match.
bool WindowFinder::RunsExe(uint32_t ofProcess) const {
    std::string name;
    return ProcessInfo::Instance().GetProcessName(ofProcess, name) && EqualsIgnoringCase(name, exeName);
}

const platform::TopLevelWindow* WindowFinder::FindWindow(uintptr_t window) const {
    const auto match = std::find_if(windows_.begin(), windows_.end(),
                                    [window](const auto& w) { return w.window == window; });
    return match == windows_.end() ? nullptr : &*match;
}

} // namespace TheTovrik
