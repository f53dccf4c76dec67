#pragma once

#include "platform/Clock.h"

#include <string>

namespace TheTovrik::platform {

// The manual clock every timer of the GUI test program follows.
ManualClock& TestClock();
// Advances the clock by ms and runs the timers that became due.
void AdvanceClock(int64_t ms);
// Where tests may write PNGs for inspection ($TOVRIK_GUI_TEST_OUTPUT, else the temp folder).
std::string TestOutputPath(const std::string& name);

} // namespace TheTovrik::platform
