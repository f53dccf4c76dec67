#include "platform/gui/GuiApplication.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

// Text is measured and drawn through the GUI layer, which needs its application.
class ChartGuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "chart_tests";
        static char* argv[] = {name, nullptr};
        platform::GuiApplication::Initialise(argc, argv);
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ChartGuiEnvironment());

} // namespace
} // namespace TheTovrik

// The font configuration library keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
