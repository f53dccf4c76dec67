#include "platform/gui/GuiApplication.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

// Text measuring and painting need the GUI application; whichever environment of this program
// comes first creates it.
class GridTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "controls_tests";
        static char* argv[] = {name, nullptr};
        platform::GuiApplication::Initialise(argc, argv);
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GridTestEnvironment());

} // namespace
} // namespace TheTovrik

// The font configuration library keeps caches for the life of the process. Weak, so that another
// test file of this program may give the same suppressions.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
