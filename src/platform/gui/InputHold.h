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

// While it lives, the window it names keeps the keyboard for the held windows: a press on a held
// window, or the window system activating one, activates it again, as the platform the program
// comes from activates a disabled window's modal dialog. The innermost one that shows wins.
class Keeper {
public:
    explicit Keeper(QWidget* window);
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
};

} // namespace TheTovrik::platform::InputHold
