#pragma once

#include "platform/gui/GuiTypes.h"

#include <functional>

namespace TheTovrik::platform {

class Window;

// The modal loop of the program's dialogs: while a dialog runs, every other top-level window of
// the program is disabled, so that only the dialog (and the windows it opens itself) takes input.
// GUI thread only.
class ModalLoop {
public:
    // The window a dialog opened over parent belongs to: parent's top-level window, or without a
    // parent the program's active window, else its main window; null when there is none.
    static Window* FindOwner(Window* parent);
    // The program's main window, the owner of last resort; the shell names it at start-up, null
    // forgets it.
    static void SetMainWindow(Window* window);

    // Shows and activates the dialog window and handles messages until ended() answers true or the window is
    // gone; the windows disabled meanwhile are enabled again on the way out, also when a handler
    // throws.
    static void Run(Window& dialog, const std::function<bool()>& ended);

    // Tests play the user: the script is called with the dialog once it shows, with the other
    // windows already disabled. A dialog that is still open when its script returns is closed as
    // by its close box. An empty script goes back to real input.
    using Script = std::function<void(Window& dialog)>;
    static void SetScript(Script script);

    // How many modal loops are running now (nested dialogs count each, message boxes too).
    static int GetDepth();

    // Counts a modal loop that runs by other means (a message box's own) for as long as it lives.
    class Counted {
    public:
        Counted();
        ~Counted();
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
};

} // namespace TheTovrik::platform
