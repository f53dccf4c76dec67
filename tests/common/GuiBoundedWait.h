#pragma once

#include "BoundedWait.h"
#include "platform/gui/GuiApplication.h"

#include <chrono>

namespace TheTovrik {

// How long one wait of a pumping loop lasts at most when nothing comes, so that the loop sees
// its deadline.
inline constexpr std::chrono::milliseconds kPumpSlice{100};

// Handles the GUI thread's messages until done holds; at the limit the test fails saying what it
// waited for, and the result is false.
template <class Done> bool PumpMessagesUntil(Done done, const char* what) {
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "waited " << kTestWaitLimit.count() << " s in vain for " << what;
            return false;
        }
        platform::GuiApplication::WaitAndProcessMessages(kPumpSlice);
    }
    return true;
}

} // namespace TheTovrik
