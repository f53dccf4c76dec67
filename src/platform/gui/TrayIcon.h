#pragma once

#include "platform/gui/GuiTypes.h"

#include <memory>
#include <string_view>

namespace TheTovrik::platform {

class Window;

// The program's icon in the desktop's notification area. Its clicks reach the owner as the
// callback message with the icon id in wParam and the mouse message in lParam: WM_CONTEXTMENU
// for the context click, WM_LBUTTONDBLCLK for a double click. GUI thread only.
class TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Whether the desktop has a notification area at all.
    static bool IsAvailable();

    // False when the desktop has no notification area.
    bool Add(Window& owner, UINT callbackMessage, UINT id, std::string_view tip);
    void Remove();
    bool IsShown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

inline constexpr UINT WM_CONTEXTMENU = 0x007B;

} // namespace TheTovrik::platform
