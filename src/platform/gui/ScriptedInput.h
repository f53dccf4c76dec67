#pragma once

#include "platform/gui/GuiTypes.h"

#include <string_view>

namespace TheTovrik::platform {

class Window;

// Input as the user gives it, for tests and dialog scripts: the events go through the toolkit's
// own delivery, so a disabled window (one behind a modal dialog) takes none of them.
class ScriptedInput {
public:
    // A key pressed and released; the character it types, when it types one, follows the press.
    static void PressKey(Window& window, UINT virtualKey);
    // Held with a key by PressKeyCombination.
    enum Modifier : UINT { kShift = 1, kControl = 2, kAlt = 4 };
    // A key pressed with modifiers as the window system delivers it: the keyboard shortcuts of the
    // window's top-level window (when it is the active one) take it first, else its focus gets it.
    static void PressKeyCombination(Window& window, UINT virtualKey, UINT modifiers);
    // A key pressed with modifiers as the window system hands it to the window's top-level window:
    // the modifiers are those of the input being handled (Shift+Tab comes as the back-tab key).
    static void PressKeyAsWindowSystem(Window& window, UINT virtualKey, UINT modifiers);
    // The Enter key of the numeric keypad.
    static void PressKeypadEnter(Window& window);
    // Each character typed as by its key.
    static void TypeText(Window& window, std::string_view text);
    // Keys typed faster than the window system moves the keyboard: each character's key ('\t' Tab,
    // '\r' Enter, '\b' Back Space, '\x1b' Escape) is handed over by the window system's own
    // delivery, one after the other, to the window whose top-level window had the keyboard when
    // typing began; a window they open gets the keyboard only once the loop turns.
    static void TypeAhead(Window& window, std::string_view keys);
    // A left click at a point of the window's client area.
    static void Click(Window& window, POINT point);
    // A right click at a point of the window's client area (a context menu's opening).
    static void RightClick(Window& window, POINT point);
    // A left click at a point of the window's client area as the window system delivers it: an
    // open popup sees it first and closes when it lands outside.
    static void ClickAsWindowSystem(Window& window, POINT point);
    // The two halves of that click: the left button goes down, or up, at a point of the window's
    // client area, as the window system delivers it.
    static void PressAsWindowSystem(Window& window, POINT point);
    static void ReleaseAsWindowSystem(Window& window, POINT point);
    // The window manager activates the window's top-level window (Alt+Tab, a click on its border),
    // and the window system's events that follow are delivered.
    static void ActivateAsWindowManager(Window& window);
    // The wheel turned by notches (positive away from the user) over a point of the client area.
    static void Wheel(Window& window, POINT point, int notches);
    // The mouse rests at a point of the window's client area long enough for a tool tip.
    static void Hover(Window& window, POINT point);
    // Text from another program dragged over a point of the window's client area and dropped there.
    static void DropText(Window& window, POINT point, std::string_view text);
    // The close box of a top-level window.
    static void CloseBox(Window& window);
};

} // namespace TheTovrik::platform
