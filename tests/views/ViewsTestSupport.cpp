/*
 * Sets up the process-wide surroundings for view tests and supplies probe fields. An environment
 * registered during static initialization installs the clock and key reader before the first test
 * runs. HoldKey edits the same key set that the reader consults.
 */
#include "ViewsTestSupport.h"
#include "../common/GuiTestApplication.h"
#include "../platform/SettingsTestFolder.h"
#include "platform/Clock.h"
#include "platform/gui/DC.h"
#include "platform/gui/KeyState.h"

#include <gtest/gtest.h>

#include <set>

namespace TheTovrik::testing {

namespace {

platform::ManualClock& TestClock() {
    static platform::ManualClock clock{1000};
    return clock;
}

std::set<platform::UINT>& HeldKeys() {
    static std::set<platform::UINT> keys;
    return keys;
}

bool TestKeyState(platform::UINT key) {
    return HeldKeys().contains(key);
}

// One GUI application on a manual clock, settings in a temporary folder and a key state the
// tests set.
class ViewsTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // The folder and the clock are in place before the application starts, so startup already
        // runs against them.
        settings_ = std::make_unique<platform::testing::SettingsTestFolder>();
        platform::SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
        platform::SetKeyStateReader(&TestKeyState);
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<platform::testing::SettingsTestFolder> settings_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ViewsTestEnvironment());

} // namespace

void HoldKey(platform::UINT virtualKey, bool held) {
    // Holding a key twice still needs one release; a key stays held across tests until released.
    if (held)
        HeldKeys().insert(virtualKey);
    else
        HeldKeys().erase(virtualKey);
}

void ProbeField::Paint(platform::DC& dc) {
    dc.FillRect(GetRect(), platform::Brush(valueColor));
}

ProbeField* AddField(FieldList& list, int32_t id, platform::RECT rect, int32_t type) {
    auto* field = new ProbeField(id, &list, type);
    // SetRect takes a size, not corners: left 10 and right 110 give width 100.
    field->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
    field->SetVisible(true);
    field->SetEnabled(true);
    // Cleared last, so flags raised by the setters above don't reach the test.
    field->GetChangeFlags().Clear();
    return field;
}

} // namespace TheTovrik::testing
