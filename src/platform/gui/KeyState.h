#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// Whether a key is held at this moment. Modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) as the
// system sees them, not as the messages handled so far tell; any other key as the layer's windows
// last saw it pressed and released while they had the keyboard.
bool IsKeyDown(UINT virtualKey);

// The layer's windows report their key presses and releases here;
// when the keyboard went elsewhere, ForgetHeldKeys drops them all.
void NoteKeyTransition(UINT virtualKey, bool down);
void ForgetHeldKeys();

using KeyStateReader = bool (*)(UINT virtualKey);
// Tests replace the system's key state; null restores it.
void SetKeyStateReader(KeyStateReader reader);

} // namespace TheTovrik::platform
