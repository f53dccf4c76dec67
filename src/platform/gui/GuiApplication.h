#pragma once

#include <memory>

namespace TheTovrik::platform {

// The GUI application: the desktop connection and the message loop of the GUI thread. The thread
// that calls Initialise becomes the GUI thread.
class GuiApplication {
public:
    // Creates the application once; later calls do nothing.
    static void Initialise(int& argc, char** argv);
    static bool IsInitialised();
    static bool IsGuiThread();

    // Runs the message loop until Quit; returns the exit code.
    static int Run();
    static void Quit(int exitCode);
    // Delivers everything already posted and runs due timers, without waiting.
    static void ProcessPendingMessages();
    // Waits for the next posted message or event, then handles what is pending.
    static void WaitAndProcessMessages();
};

} // namespace TheTovrik::platform
