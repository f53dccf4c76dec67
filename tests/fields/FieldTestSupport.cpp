/*
 * Provides the shared surroundings of the field tests: a global environment with a manual clock,
 * temporary settings and simulated modifier keys, and helpers that build and paint fields. Time
 * moves only through RunTicks, which advances the clock and lets the timer queue run. HoldKeys
 * sets the two flags that the installed key reader answers from. FakeContainer lends out device
 * contexts over a memory canvas and counts them.
 */
#include "FieldTestSupport.h"
#include "../common/GuiTestApplication.h"
#include "../platform/SettingsTestFolder.h"
#include "platform/Clock.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/TimerManagerWindow.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {

namespace {

platform::ManualClock& TestClock() {
    // Built on first use and then shared, so the clock installed in SetUp is the one that RunTicks
    // advances.
    static platform::ManualClock clock{1000};
    return clock;
}

// These flags are shared by the whole test program, so a test that holds a key must release it
// with HoldKeys(false, false) or later tests see it held.
bool shiftHeld = false;
bool ctrlHeld = false;

bool TestKeyState(platform::UINT key) {
    return (key == platform::VK_SHIFT && shiftHeld) || (key == platform::VK_CONTROL && ctrlHeld);
}

// One GUI application whose timers follow the manual clock, settings in a temporary folder and
// a key state the tests set.
class FieldsTestEnvironment final : public ::testing::Environment {
public:
    // Order matters: the settings folder and the clock are in place before the application starts
    // and the timer window is first requested.
    void SetUp() override {
        settings_ = std::make_unique<platform::testing::SettingsTestFolder>();
        platform::SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
        platform::SetKeyStateReader(&TestKeyState);
        TimerManagerWindow::Instance();
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<platform::testing::SettingsTestFolder> settings_;
};

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FieldsTestEnvironment());

} // namespace

void RunTicks(int ticks) {
    // The clock moves one tick at a time with a queue run after each, so timers get a turn at
    // every tick and not just once at the end.
    for (int i = 0; i < ticks; ++i) {
        TestClock().Advance(TimerManagerWindow::TickMs);
        platform::GuiTimerQueue::Instance().RunDue();
    }
}

void HoldKeys(bool shift, bool ctrl) {
    shiftHeld = shift;
    ctrlHeld = ctrl;
}

FakeContainer::FakeContainer() : canvas(platform::Bitmap::CreateCompatible(kWidth, kHeight)) {}

std::unique_ptr<platform::DC> FakeContainer::CreateClientDC() {
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(canvas.get());
    ++openDCs;
    ++createdDCs;
    return dc;
}

// Taking the pointer by value destroys the context on return. A null one is not counted, so
// openDCs returns to zero when each created context has been handed back.
void FakeContainer::ReleaseClientDC(std::unique_ptr<platform::DC> dc) {
    if (dc)
        --openDCs;
}

// A null rectangle stands for the whole area and is counted apart from the recorded rectangles.
void FakeContainer::InvalidateArea(const platform::RECT* rect) {
    if (rect)
        invalidated.push_back(*rect);
    else
        ++invalidatedAll;
}

ProbeField* AddField(FieldList& list, int32_t id, platform::RECT rect, int32_t type) {
    auto* field = new ProbeField(id, &list, type);
    field->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
    field->SetEnabled(true);
    // Cleared after the setters, so a test starts without change flags from this set-up.
    field->GetChangeFlags().Clear();
    return field;
}

std::unique_ptr<platform::Bitmap> PaintList(FieldList& list, int width, int height) {
    auto bitmap = platform::Bitmap::CreateCompatible(width, height);
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    dc->FillRect(platform::RECT{0, 0, width, height},
                 platform::Brush(ColorManager::Instance().GetColor(list.GetBackgroundColorIndex())));
    list.Paint(*dc);
    // Takes the bitmap out of the context before the context is destroyed and the bitmap passes to
    // the caller.
    dc->SelectBitmap(nullptr);
    return bitmap;
}

} // namespace TheTovrik::testing
