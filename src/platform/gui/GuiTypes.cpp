/*
 * Maps colour indexes to constant colours in one switch, without asking the desktop.
 */
#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        // Blue sits in the third byte, so this is 0x00800000.
        return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(0, 0, 0);
    // An unlisted index gives black, which callers cannot tell from a listed black.
    default:
        return RGB(0, 0, 0);
    }
}

} // namespace TheTovrik::platform
