#pragma once

// Included only by the sources of this folder.

class QWidget;

namespace TheTovrik::platform::InputHold {

// A disabled top-level window takes no input from the user, but its controls look as they are:
// the toolkit would grey every control of a disabled window, where the platform the program
// comes from leaves a window's children alone when the window itself is disabled (under a modal
// dialog, for one). Only input is held: mouse, wheel, keys, shortcuts, context menus, drops and
// tool tips.
void Hold(QWidget* window, bool hold);
// Whether the widget's top-level window is held.
bool IsHeld(const QWidget* widget);

} // namespace TheTovrik::platform::InputHold
