#pragma once

namespace TheTovrik::platform {

class Window;

// Shows a top-level window, brings it back from minimised, above the others and active.
void BringWindowToTop(Window& window);
// Whether the window's top-level window is the one the desktop gives the keys to.
bool IsActiveWindow(const Window& window);
// Whether the desktop gives the keys to a window of the program at all: not while another
// application has them, nor while the window system holds them for a moment between windows.
bool IsProgramActive();
// Shows a hidden top-level window as a popup: it takes the mouse and the keyboard while it is up,
// and a press anywhere outside it closes it (WM_CLOSE), as drop-downs do.
void ShowAsPopup(Window& window);
// Lifts a child window above its siblings.
void RaiseChildWindow(Window& window);
// A top-level window over the whole work area of its screen; a hidden one shows so when it is
// next shown.
void ShowMaximized(Window& window);
// Draws the user's attention to the window's top-level window, for about the given number of
// flashes, unless it is the active one.
void FlashWindow(Window& window, int flashes);

} // namespace TheTovrik::platform
