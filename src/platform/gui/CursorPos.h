#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// The mouse position in screen coordinates.
POINT GetCursorPos();

using CursorPosReader = POINT (*)();
// Tests replace the system's mouse position; null restores it.
void SetCursorPosReader(CursorPosReader reader);

} // namespace TheTovrik::platform
