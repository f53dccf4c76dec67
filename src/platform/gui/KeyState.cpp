#include "platform/gui/KeyState.h"

#include <QGuiApplication>

namespace TheTovrik::platform {

namespace {

KeyStateReader reader = nullptr;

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
        return false;
    }
}

} // namespace

bool IsKeyDown(UINT virtualKey) {
    return reader ? reader(virtualKey) : SystemKeyState(virtualKey);
}

void SetKeyStateReader(KeyStateReader newReader) {
    reader = newReader;
}

} // namespace TheTovrik::platform
