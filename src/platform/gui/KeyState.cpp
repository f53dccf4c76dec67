#include "platform/gui/KeyState.h"

#include <QGuiApplication>

#include <set>

namespace TheTovrik::platform {

namespace {

KeyStateReader keyStateReader = nullptr;
// GUI thread only, like the windows that fill it.
std::set<UINT> heldKeys;

bool SystemKeyState(UINT virtualKey) {
    if (!QGuiApplication::instance())
        return false;
    // The state as of the input being handled, not as the keyboard is now: a quick Shift+Tab
    // whose Shift was up before the Tab was handled went forward.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return heldKeys.contains(virtualKey);
    }
}

} // namespace

bool IsKeyDown(UINT virtualKey) {
    return keyStateReader ? keyStateReader(virtualKey) : SystemKeyState(virtualKey);
}

void NoteKeyTransition(UINT virtualKey, bool down) {
    if (down)
        heldKeys.insert(virtualKey);
    else
        heldKeys.erase(virtualKey);
}

void ForgetHeldKeys() {
    heldKeys.clear();
}

void SetKeyStateReader(KeyStateReader newReader) {
    keyStateReader = newReader;
}

} // namespace TheTovrik::platform
