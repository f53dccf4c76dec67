/*
 * Sets up what the GUI tests share: one application, a clock that moves only when a test advances
 * it, and a temporary settings folder. Tests call AdvanceClock to make timers fire without
 * waiting.
 */
#include "../../common/GuiTestApplication.h"
#include "../../common/TestOutputFolder.h"
#include "../SettingsTestFolder.h"
#include "GuiTestSupport.h"
#include "platform/gui/GuiTimerQueue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace TheTovrik::platform {

ManualClock& TestClock() {
    static ManualClock clock{1000};
    return clock;
}

void AdvanceClock(int64_t ms) {
    TestClock().Advance(ms);
    // The clock moves first, so the queue judges what is due by the new time.
    GuiTimerQueue::Instance().RunDue();
}

std::string TestOutputPath(const std::string& name) {
    return ::TheTovrik::testing::TestOutputFile(name);
}

bool ImageFormatPluginLoaded() {
    // Linux lists the files mapped into the process here. If the list cannot be opened, the answer
    // is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

namespace {

// Every test of this program runs on one GUI application whose timers follow the manual clock,
// with the settings roots in a temporary folder.
class GuiTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        settings_ = std::make_unique<testing::SettingsTestFolder>();
        // The folder and the clock are in place before the application starts.
        SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<testing::SettingsTestFolder> settings_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership, so
// nothing deletes it here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment());

} // namespace
} // namespace TheTovrik::platform
