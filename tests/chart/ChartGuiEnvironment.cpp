#include "../common/GuiTestApplication.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

// Text is measured and drawn through the GUI layer, which needs its application.
class ChartGuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ChartGuiEnvironment());

} // namespace
} // namespace TheTovrik
