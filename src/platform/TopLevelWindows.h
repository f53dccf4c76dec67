#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace TheTovrik::platform {

// What the system needs to know of another program's top-level window.
struct TopLevelWindow {
    uintptr_t window = 0;
    // The window that owns this one (0 for none).
    uintptr_t owner = 0;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    bool visible = false;
};

using TopLevelWindowSource = std::function<std::vector<TopLevelWindow>()>;

// The top-level windows of the desktop. A Linux desktop does not let one client list the windows
// of others (Wayland never does), so by default every running program of the user stands for one
// visible top-level window: its process id names the window, its main thread owns it, and the
// program that started it, when that is a program of the user too, is its owner.
std::vector<TopLevelWindow> EnumerateTopLevelWindows();

// Tests describe the desktop; an empty source returns to the default.
void SetTopLevelWindowSource(TopLevelWindowSource source);

} // namespace TheTovrik::platform
