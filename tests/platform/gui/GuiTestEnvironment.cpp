#include "../../common/GuiTestApplication.h"
#include "../SettingsTestFolder.h"
#include "GuiTestSupport.h"
#include "platform/gui/GuiTimerQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace TheTovrik::platform {

ManualClock& TestClock() {
    static ManualClock clock{1000};
    return clock;
}

void AdvanceClock(int64_t ms) {
    TestClock().Advance(ms);
    GuiTimerQueue::Instance().RunDue();
}

std::string TestOutputPath(const std::string& name) {
    const char* folder = std::getenv("TOVRIK_GUI_TEST_OUTPUT");
    const std::filesystem::path base = folder ? folder : std::filesystem::temp_directory_path().string();
    return (base / name).string();
}

bool ImageFormatPluginLoaded() {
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
        SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<testing::SettingsTestFolder> settings_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment());

} // namespace
} // namespace TheTovrik::platform
