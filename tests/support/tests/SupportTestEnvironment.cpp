#include "../../common/GuiTestApplication.h"
#include "../../platform/SettingsTestFolder.h"
#include "peers/FieldPeerRegistration.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::testing {
namespace {

// Fields are made on both sides of the wire: one GUI application (offscreen), settings in a
// temporary folder, and the peers registered with the field model.
class SupportTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        settings_ = std::make_unique<platform::testing::SettingsTestFolder>();
        StartTestGuiApplication();
        FieldPeerRegistration::RegisterPropertyPeers();
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<platform::testing::SettingsTestFolder> settings_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SupportTestEnvironment());

} // namespace
} // namespace TheTovrik::testing
