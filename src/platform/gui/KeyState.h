#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// Whether a key is held at this moment. Modifiers (VK_SHIFT, VK_CONTROL, VK_MENU) as the system
// sees them, not as the messages handled so far tell; other keys as the key presses and releases
// delivered to the program's windows tell.
bool IsKeyDown(UINT virtualKey);

// A key went down or up in one of the program's windows.
void NoteKeyTransition(UINT virtualKey, bool down);

using KeyStateReader = bool (*)(UINT virtualKey);
// Tests replace the system's key state; null restores it.
void SetKeyStateReader(KeyStateReader reader);

} // namespace TheTovrik::platform
