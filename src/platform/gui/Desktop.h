#pragma once

#include "platform/gui/GuiTypes.h"

#include <string_view>

namespace TheTovrik::platform {

// The client rectangle of the desktop window: the whole primary screen, from (0, 0).
RECT GetDesktopRect();

// Tests fix the screen geometry; null goes back to the real screen.
void SetDesktopRectForTesting(const RECT* rect);

// How wide a top-level window must be for the window manager to show its whole caption: the
// text, and the icon and buttons of the title bar beside it.
int CaptionWidth(std::string_view caption);

} // namespace TheTovrik::platform
