#pragma once

#include "platform/Clock.h"
#include "platform/gui/Window.h"

#include <string>

namespace TheTovrik::platform {

// The manual clock every timer of the GUI test program follows.
ManualClock& TestClock();
// Advances the clock by ms and runs the timers that became due.
void AdvanceClock(int64_t ms);
// Where tests may write PNGs for inspection: in the program's own output folder.
std::string TestOutputPath(const std::string& name);
// Whether an image format plug-in of the toolkit is loaded in this process.
bool ImageFormatPluginLoaded();

// A plain top-level window of 300 x 200 to put controls in.
class Parent : public Window {
public:
    Parent() { Create(nullptr, RECT{0, 0, 300, 200}, "parent"); }
    ~Parent() override { DestroyWindow(); }
};

} // namespace TheTovrik::platform
