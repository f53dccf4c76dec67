#include "../common/GuiTestApplication.h"
#include "peers/FieldPeerRegistration.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

// The scripted server builds its screens from fields: one GUI application (offscreen) and the
// peers registered with the field model.
class SessionTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        StartTestGuiApplication();
        FieldPeerRegistration::RegisterPropertyPeers();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SessionTestEnvironment());

} // namespace
} // namespace TheTovrik::testing
