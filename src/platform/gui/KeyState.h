#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is held at this moment, as the system
// sees it, not as the messages handled so far tell. Other keys read as not held.
bool IsKeyDown(UINT virtualKey);

using KeyStateReader = bool (*)(UINT virtualKey);
// Tests replace the system's key state; null restores it.
void SetKeyStateReader(KeyStateReader reader);

} // namespace TheTovrik::platform
