#include "platform/gui/KeyState.h"

#include <QGuiApplication>

#include <bitset>

namespace TheTovrik::platform {

namespace {

KeyStateReader reader = nullptr;
// GUI thread only, like the key events that fill it.
std::bitset<256> keysDown;

bool SystemKeyState(UINT virtualKey) {
    if (!QGuiApplication::instance())
        return false;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return virtualKey < keysDown.size() && keysDown.test(virtualKey);
    }
}

} // namespace

bool IsKeyDown(UINT virtualKey) {
    return reader ? reader(virtualKey) : SystemKeyState(virtualKey);
}

void NoteKeyTransition(UINT virtualKey, bool down) {
    if (virtualKey < keysDown.size())
        keysDown.set(virtualKey, down);
}

void SetKeyStateReader(KeyStateReader newReader) {
    reader = newReader;
}

} // namespace TheTovrik::platform
