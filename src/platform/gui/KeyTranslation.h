#pragma once

// Qt's keys and the virtual-key codes the windows' messages carry; included only by the sources
// of this folder.

#include "platform/gui/GuiTypes.h"

#include <Qt>

namespace TheTovrik::platform {

// The virtual-key code of a Qt key, 0 when it has none. Qt tells the numeric pad's keys apart
// only by the keypad modifier; they have codes of their own.
UINT VirtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The other way, for keys a test or a control presses: the Qt key of a virtual-key code of the
// main keyboard (letters, digits, function, editing and cursor keys), Qt::Key_unknown for others.
int QtKeyOfVirtualKey(UINT virtualKey);

} // namespace TheTovrik::platform
