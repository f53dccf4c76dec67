#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// The client rectangle of the desktop window: the whole primary screen, from (0, 0).
RECT GetDesktopRect();

// Tests fix the screen geometry; null goes back to the real screen.
void SetDesktopRectForTesting(const RECT* rect);

} // namespace TheTovrik::platform
