#pragma once

#include "platform/gui/GuiTypes.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace TheTovrik::platform {

// The GUI application: the desktop connection and the message loop of the GUI thread. The thread
// that calls Initialise becomes the GUI thread.
class GuiApplication {
public:
    // Called with the toolkit's reason when the application cannot be made (no display to
    // connect to, no usable platform): it must end the process, which otherwise aborts.
    using StartFailure = void (*)(const std::string& reason);
    // Creates the application once; later calls do nothing.
    static void Initialise(int& argc, char** argv, StartFailure failed = nullptr);
    static bool IsInitialised();
    static bool IsGuiThread();

    // Runs the message loop until Quit, or until an exception escapes a handler of an event:
    // that ends the loop at once and is kept for TakeEscapedException. Returns the exit code.
    static int Run();
    // Called before every key or mouse-button press reaches its window; true consumes the press.
    // Null removes it.
    using PressFilter = bool (*)();
    static void SetPressFilter(PressFilter filter);
    // Called with every key press, as the WM_KEYDOWN message it becomes, before its window sees
    // it; true consumes the key. Null removes it.
    using KeyFilter = bool (*)(UINT message, WPARAM wParam, LPARAM lParam);
    static void SetKeyFilter(KeyFilter filter);
    // Called each time the loop has handled everything pending and is about to wait (the idle
    // time); the handler must not wait itself. Null removes it.
    using IdleHandler = void (*)();
    static void SetIdleHandler(IdleHandler handler);
    // The exception that ended the last Run, null when none did; taking it clears it.
    static std::exception_ptr TakeEscapedException();
    static void Quit(int exitCode);
    // Delivers everything already posted and runs due timers, without waiting.
    static void ProcessPendingMessages();
    // Waits for the next posted message or event, then handles what is pending.
    static void WaitAndProcessMessages();
    // The same, but returns once atMost has passed even when nothing came: for a loop that
    // checks a deadline of its own between waits.
    static void WaitAndProcessMessages(std::chrono::milliseconds atMost);
    // When the first top-level window had its contents painted (children included); empty until
    // then. What the start-up bench measures to.
    static std::optional<std::chrono::steady_clock::time_point> FirstPaintTime();
    // Called at the end of every frame: each time a window's paint request has painted contents
    // and put them on the screen, with that moment. What benches measure updates to. Null
    // removes it.
    using FrameObserver = void (*)(std::chrono::steady_clock::time_point end);
    static void SetFrameObserver(FrameObserver observer);
};

} // namespace TheTovrik::platform
