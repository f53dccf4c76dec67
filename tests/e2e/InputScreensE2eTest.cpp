#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

constexpr int kInputVkUp = 0x26;
constexpr int kInputVkDown = 0x28;

// The program started on the screen, logged on, with the screen's view live.
ShownView OpenInputScreenLive(WorkstationRun& run, int screenId) {
    EXPECT_TRUE(run.StartServer()) << run.ServerOutput();
    EXPECT_TRUE(run.StartProgram({"-openScreen", std::to_string(screenId) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    ShownView live;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        for (const ShownView& view : run.Views())
            if (view.screenId == screenId && view.updates > 0) {
                live = view;
                return true;
            }
        return false;
    })) << "screen " << screenId << " live: " << ::testing::PrintToString(run.Ask("views"));
    return live;
}

std::map<int, std::string> InputFieldTexts(WorkstationRun& run, const std::string& view) {
    std::map<int, std::string> texts;
    for (const ShownField& field : run.Fields(view))
        texts[field.id] = field.text;
    return texts;
}

// What each input screen shows as it opens.
TEST(InputScreensE2eTest, EachInputScreenOpensLiveWithTheValuesAUserSees) {
    const struct {
        int screenId;
        std::map<int, std::string> texts;
    } kScreens[] = {
        {Screens::kSpinScreen, {{Screens::kIntegerSpinField, "100"}, {Screens::kDoubleSpinField, "1.50"}}},
        // The program's own lists: curve methods, term units and day counts, no "!List".
        {Screens::kCurveBasisScreen,
         {{Screens::kCurveField, "Random"},
          {Screens::kDaysBasisField, "6D/AA"},
          {Screens::kWeeksBasisField, "2W/AA"},
          {Screens::kYearBasisField, "1Y/AA"}}},
        {Screens::kSortedGridScreen, {{Screens::kDropEditField, ""}}},
        {Screens::kPasteScreen,
         {{Screens::kPasteFirstPrice, "100.00"},
          {Screens::kLockedPriceField, "99.50"},
          {Screens::kPasteListField, "1M"}}},
    };
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(screen.screenId);
        WorkstationRun run;
        const ShownView view = OpenInputScreenLive(run, screen.screenId);
        ASSERT_FALSE(view.hwnd.empty());
        std::map<int, std::string> texts;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            texts = InputFieldTexts(run, view.hwnd);
            for (const auto& [id, text] : screen.texts)
                if (texts.count(id) == 0 || texts[id] != text)
                    return false;
            return true;
        })) << ::testing::PrintToString(texts);
        Quit(run);
    }
}

// The arrow keys step the spin box by its step. (Leaving the box sends the number; the focus moves
// only in an active window, which the offscreen platform never has.)
TEST(InputScreensE2eTest, ArrowKeysStepASpinBoxByItsStep) {
    WorkstationRun run;
    const ShownView view = OpenInputScreenLive(run, Screens::kSpinScreen);
    ASSERT_FALSE(view.hwnd.empty());
    ASSERT_TRUE(run.ClickField(view.hwnd, Screens::kIntegerSpinField));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkUp));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkUp));
    const std::string stepped = std::to_string(Screens::kIntegerSpinStart + 2 * Screens::kIntegerSpinStep);
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return InputFieldTexts(run, view.hwnd)[Screens::kIntegerSpinField] == stepped; }))
        << ::testing::PrintToString(InputFieldTexts(run, view.hwnd));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkDown));
    const std::string back = std::to_string(Screens::kIntegerSpinStart + Screens::kIntegerSpinStep);
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return InputFieldTexts(run, view.hwnd)[Screens::kIntegerSpinField] == back; }))
        << ::testing::PrintToString(InputFieldTexts(run, view.hwnd));
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
