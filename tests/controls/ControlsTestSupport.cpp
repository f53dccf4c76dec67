/*
 * Runs the control tests in one process with time, keys and message boxes under the tests'
 * control. The environment installs the manual clock and the two hooks once, before the first
 * test; the free functions then change or drain the state behind them. That state is shared by all
 * tests of the program, so a key left held or a message box not taken is still there for the next
 * test.
 */
#include "ControlsTestSupport.h"
#include "../common/GuiTestApplication.h"
#include "../platform/SettingsTestFolder.h"
#include "fields/BaseField.h"
#include "interface/KQInterface.h"
#include "platform/Clock.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <set>

namespace TheTovrik::testing {

namespace {

// A local static is built on first use, so the clock exists whenever it is asked for, whatever the
// order of static initialisation.
platform::ManualClock& TestClock() {
    static platform::ManualClock clock{1000};
    return clock;
}

std::set<platform::UINT> heldKeys;
std::vector<ShownMessageBox> shownBoxes;

bool TestKeyState(platform::UINT key) {
    return heldKeys.count(key) != 0;
}

int TestMessageBox(platform::Window*, std::string_view text, std::string_view caption, platform::UINT style) {
    shownBoxes.push_back({std::string(text), std::string(caption), style});
    return platform::IDOK;
}

// One GUI application whose timers follow the manual clock, settings in a temporary folder, a
// key state the tests set and message boxes that answer at once.
class ControlsTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        settings_ = std::make_unique<platform::testing::SettingsTestFolder>();
        platform::SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
        platform::SetKeyStateReader(&TestKeyState);
        platform::SetMessageBoxHandler(&TestMessageBox);
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<platform::testing::SettingsTestFolder> settings_;
};

// Registers the environment during static initialisation, ahead of the test run. GoogleTest takes
// ownership of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ControlsTestEnvironment());

void DeleteList(FieldList* list) {
    delete list;
}

} // namespace

void AdvanceClock(int64_t ms) {
    // The clock moves in one jump before the timers run, so they see the final time and not the
    // moments between.
    TestClock().Advance(ms);
    platform::GuiTimerQueue::Instance().RunDue();
}

// The keys form a set: holding a key twice still needs only one release, and releasing a key that
// is not held does nothing.
void HoldKey(platform::UINT key, bool held) {
    if (held)
        heldKeys.insert(key);
    else
        heldKeys.erase(key);
}

void PumpMessages() {
    platform::GuiApplication::ProcessPendingMessages();
}

std::vector<ShownMessageBox> TakeMessageBoxes() {
    std::vector<ShownMessageBox> boxes;
    // The swap empties the record, so no box is reported twice.
    boxes.swap(shownBoxes);
    return boxes;
}

OwnedFieldList FakeListBuilder::BuildImage(KQInterface& iface) {
    ++builds;
    OwnedFieldList list(new FieldList(static_cast<int32_t>(iface.GetNumber())),
                        FieldListDeleter{&DeleteList});
    list->GetRootField().SetRect(0, 0, width, height);
    list->SetTitle(title.c_str());
    return list;
}

} // namespace TheTovrik::testing
