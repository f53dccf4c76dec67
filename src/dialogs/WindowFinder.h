#pragma once

#include "platform/TopLevelWindows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// Looks up a program's visible top-level window, by thread and process id or by the path of its
// executable.
class WindowFinder {
public:
    // The window of that thread of that process.
    bool FindByThread(uint32_t processId, uint32_t threadId);
    // A window of another process running the executable (compared ignoring case); of a program
    // whose windows own one another, the outermost.
    bool FindByExeName(const std::string& path);
    // One step of the walk over the top-level windows; false ends the walk.
    bool EnumProc(const platform::TopLevelWindow& window);

    std::string exeName;
    bool byThread = false;
    bool visibleOnly = true;
    uintptr_t found = 0;
    // The wanted ids when looking by thread; the ids of the found window when looking by name.
    uint32_t threadId = 0;
    uint32_t processId = 0;

private:
    bool Enumerate();
    bool RunsExe(uint32_t ofProcess) const;
    const platform::TopLevelWindow* FindWindow(uintptr_t window) const;

    std::vector<platform::TopLevelWindow> windows_;
};

} // namespace TheTovrik
