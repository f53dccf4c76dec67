#pragma once

#include "platform/gui/GuiApplication.h"

namespace TheTovrik::testing {

// The one GUI application of a test program (offscreen), made by its test environment.
inline void StartTestGuiApplication() {
    static int argc = 1;
    static char name[] = "tovrik_tests";
    static char* argv[] = {name, nullptr};
    platform::GuiApplication::Initialise(argc, argv);
}

} // namespace TheTovrik::testing
