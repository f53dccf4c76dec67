#pragma once

namespace TheTovrik::platform {

// The mouse pointer shapes the layer can show.
enum class CursorShape {
    Arrow,
    SizeNWSE,
    SizeNS,
    SizeNESW,
    SizeWE,
};

// Shows a pointer shape over the whole application until another one is set; the arrow gives
// the windows back their own shapes. GUI thread only.
void SetCursor(CursorShape shape);
// The shape last set.
CursorShape GetCursor();

} // namespace TheTovrik::platform
