#pragma once

namespace TheTovrik::platform {

// The mouse pointer shapes the layer can show.
enum class CursorShape {
    Arrow,
    SizeNWSE,
    SizeNS,
    SizeNESW,
    SizeWE,
    SizeAll,
};

class Window;

// Shows a pointer shape over the whole application until another one is set; the arrow gives
// the windows back their own shapes. GUI thread only.
void SetCursor(CursorShape shape);
// The shape last set.
CursorShape GetCursor();
// The shape the pointer takes over that window; the arrow gives the window the default.
void SetWindowCursor(Window& window, CursorShape shape);
CursorShape GetWindowCursor(const Window& window);

} // namespace TheTovrik::platform
