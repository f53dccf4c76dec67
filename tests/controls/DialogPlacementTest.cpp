/*
 * Checks the arithmetic that scales a window to the screen, centres it on the screen or on one
 * half of it, and places it beside a field. The functions under test work on sizes and rectangles
 * alone, so no window is created.
 */
#include "controls/DialogPlacement.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;
using platform::SIZE;

const RECT kScreen{0, 0, 1000, 800};

TEST(FitZoomTest, FittingWindowKeepsItsZoom) {
    EXPECT_FALSE(FitZoom(SIZE{999, 799}, kScreen).has_value());
}

TEST(FitZoomTest, ExactlyAsWideAsTheScreenIsScaled) {
    // Reaching the screen's width already counts as not fitting, so a zoom is returned even though
    // it is 1000 / 1000 = 1.
    const auto zoom = FitZoom(SIZE{1000, 100}, kScreen);
    ASSERT_TRUE(zoom.has_value());
    EXPECT_DOUBLE_EQ(*zoom, 1.0);
}

TEST(FitZoomTest, TheLargerOverflowInPixelsDecides) {
    // 200 pixels too wide (ratio 0.833), 150 too tall (ratio 0.842): width decides.
    const auto byWidth = FitZoom(SIZE{1200, 950}, kScreen);
    ASSERT_TRUE(byWidth.has_value());
    // The quotient is formed in float and then widened; a quotient in double would differ by more
    // than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(*byWidth, static_cast<double>(1000.0f / 1200.0f));
    // 100 pixels too wide, 400 too tall.
    const auto byHeight = FitZoom(SIZE{1100, 1200}, kScreen);
    ASSERT_TRUE(byHeight.has_value());
    EXPECT_DOUBLE_EQ(*byHeight, static_cast<double>(800.0f / 1200.0f));
}

TEST(FitZoomTest, AnEmptyScreenGivesNoZoom) {
    EXPECT_FALSE(FitZoom(SIZE{0, 0}, RECT{}).has_value());
}

struct CentreCase {
    const char* name;
    SIZE needed;
    TwinMonitorSettings twin;
    RECT expected;
};

class CentreDialogTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentreDialogTest, Places) {
    const CentreCase& c = GetParam();
    EXPECT_EQ(CentreDialog(c.needed, kScreen, c.twin), c.expected) << c.name;
}

// The first two flags split the screen into left and right or upper and lower halves, and the last
// two pick the right or lower one. The right half is centred on 750, so a width of 200 gives 650
// to 850. A width of 600 exceeds the half and is centred on the whole screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentreDialogTest,
    ::testing::Values(CentreCase{"centred", SIZE{200, 100}, {}, RECT{400, 350, 600, 450}},
                      // An odd difference truncates toward zero: the window is one pixel larger.
                      CentreCase{"odd", SIZE{201, 101}, {}, RECT{399, 349, 601, 451}},
                      CentreCase{"left half", SIZE{200, 100}, {1, 0, 0, 0}, RECT{150, 350, 350, 450}},
                      CentreCase{"right half", SIZE{200, 100}, {1, 0, 1, 0}, RECT{650, 350, 850, 450}},
                      CentreCase{"wider than half", SIZE{600, 100}, {1, 0, 1, 0}, RECT{200, 350, 800, 450}},
                      CentreCase{"upper half", SIZE{200, 100}, {0, 1, 0, 0}, RECT{400, 150, 600, 250}},
                      CentreCase{"lower half", SIZE{200, 100}, {0, 1, 0, 1}, RECT{400, 550, 600, 650}},
                      CentreCase{"both", SIZE{200, 100}, {1, 1, 1, 1}, RECT{650, 550, 850, 650}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest does not accept spaces in the names of parameterised tests.
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The height is 64 less than that of kScreen, which leaves a strip free at the bottom.
const RECT kUsable{0, 0, 1000, 736};

TEST(PlaceBesideFieldTest, RightOfTheField) {
    EXPECT_EQ(PlaceBesideField(SIZE{100, 50}, RECT{10, 20, 110, 40}, kUsable), (RECT{110, 20, 210, 70}));
}

TEST(PlaceBesideFieldTest, LeftAtTheRightEdge) {
    EXPECT_EQ(PlaceBesideField(SIZE{100, 50}, RECT{900, 20, 990, 40}, kUsable), (RECT{800, 20, 900, 70}));
}

TEST(PlaceBesideFieldTest, NearTheBottomLiftedAboveTheReservedStrip) {
    // 700 + 50 passes 736, so the top moves up to 736 - 50 = 686.
    EXPECT_EQ(PlaceBesideField(SIZE{100, 50}, RECT{10, 700, 110, 720}, kUsable), (RECT{110, 686, 210, 736}));
}

TEST(PlaceBesideFieldTest, BelowRightAlignedWithTheScreenWhenNeitherSideFits) {
    // On the right 900 + 300 passes 1000 and on the left 100 - 300 is negative, so the window goes
    // below.
    EXPECT_EQ(PlaceBesideField(SIZE{300, 50}, RECT{100, 20, 900, 40}, kUsable), (RECT{700, 40, 1000, 90}));
}

TEST(PlaceBesideFieldTest, AboveWhenBelowDoesNotFit) {
    EXPECT_EQ(PlaceBesideField(SIZE{300, 50}, RECT{100, 700, 900, 720}, kUsable),
              (RECT{700, 650, 1000, 700}));
}

TEST(PlaceBesideFieldTest, BottomRightCornerOtherwise) {
    // Below ends at 900 and above starts at -100, so the corner remains: 1000 - 300 and 736 - 400.
    EXPECT_EQ(PlaceBesideField(SIZE{300, 400}, RECT{100, 300, 900, 500}, kUsable),
              (RECT{700, 336, 1000, 736}));
}

} // namespace
} // namespace TheTovrik
