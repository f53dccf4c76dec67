/*
 * Translates between Qt key numbers and the virtual-key codes of window messages.
 * VirtualKeyOfQtKey holds the table; for the named keys QtKeyOfVirtualKey tries a list of
 * candidates through it, so the two directions agree. Letters and digits have the same numbers on
 * both sides and pass unchanged.
 */
#include "platform/gui/KeyTranslation.h"

namespace TheTovrik::platform {

int QtKeyOfVirtualKey(UINT virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    // The list names one Qt key for each code and so settles the shared ones: VK_RETURN gives
    // Key_Return, not Key_Enter, and VK_TAB gives Key_Tab, not Key_Backtab. A key added only to
    // the table below is not found backwards; Caps Lock, for one, gives Key_unknown.
    for (int key :
         {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
          Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
          Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete}) {
        if (VirtualKeyOfQtKey(key) == virtualKey)
            return key;
    }
    // VK_F1 + 4 gives Key_F1 + 4, which is F5.
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    return Qt::Key_unknown;
}

UINT VirtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Without Num Lock the pad's keys arrive as the cursor keys they then are, and stay those.
    if (modifiers & Qt::KeypadModifier) {
        // Pad 7 becomes VK_NUMPAD0 + 7. The pad's Enter and cursor keys match nothing in this
        // block and get the main keyboard's codes further down.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<UINT>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

} // namespace TheTovrik::platform
