#include "../common/GuiTestApplication.h"
#include "interface/KQInterfaceList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace TheTovrik {
namespace {

// The shell's tests paint offscreen and read clock texts in UTC.
class AppTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        // The log, crash reports, the instance socket and the screen cache go to a folder of the
        // test program; a second instance started by a test shares the folder of the first. The
        // cache in the user's home was shared by every run, at once or one after another.
        if (std::getenv("TOVRIK_TEST_SECOND_INSTANCE")) {
            ::TheTovrik::testing::StartTestGuiApplication();
            return;
        }
        char pattern[] = "/tmp/tovrik-app-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
        ::tzset();
        ::TheTovrik::testing::StartTestGuiApplication();
    }
    void TearDown() override {
        // The screen cache's save thread stops while this thread's task queue, which the stop
        // waits through, still exists; at exit it would be gone first.
        KQInterfaceList::Instance().ShutdownDefault();
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment());

} // namespace
} // namespace TheTovrik
