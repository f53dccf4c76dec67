/*
 * Checks how a dock bar moves between hidden, docked and floating, and that it asks its frame for
 * a new layout when it starts to float. The frame used here only counts those requests and moves
 * nothing, so the tests place the bar themselves.
 */
#include "platform/gui/Bitmap.h"
#include "platform/gui/DockBar.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/GuiApplication.h"

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

// A frame that counts the layouts the bar asks for.
class CountingFrame : public FrameWnd {
public:
    // Destroys the window while this class still exists. Left to the base destructor, calls to
    // RecalcLayout would no longer reach the override.
    ~CountingFrame() override { DestroyWindow(); }
    void RecalcLayout() override { ++layouts; }
    int layouts = 0;
};

TEST(DockBarTest, StartsHiddenAndDockedThenFloatsAndDocksAgainTellingTheFrame) {
    CountingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 500, 400}, "frame"));
    // Declared after the frame, so the bar is destroyed before its parent.
    DockBar bar;
    ASSERT_TRUE(bar.CreateBar(&frame, "Bar", SIZE{120, 300}));
    EXPECT_FALSE(bar.IsBarVisible());
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetParent(), &frame);

    bar.ShowBar(true);
    bar.PlaceDocked(RECT{0, 0, 120, 380});
    EXPECT_TRUE(bar.IsBarVisible());
    EXPECT_EQ(bar.GetBarRect().Height(), 380);
    // The controls' window lies inside, below the title strip.
    EXPECT_LT(bar.GetClientRect().Height(), 380);

    const int before = frame.layouts;
    bar.FloatAt(POINT{40, 50});
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_TRUE(bar.IsBarVisible());
    EXPECT_GT(frame.layouts, before);
    // Placing is for the docked bar only.
    bar.PlaceDocked(RECT{0, 0, 10, 10});
    // The floating bar ignored the call and did not take the width of 10.
    EXPECT_NE(bar.GetBarRect().Width(), 10);
    bar.SetFloating(false);
    EXPECT_FALSE(bar.IsFloating());

    std::unique_ptr<Bitmap> picture = bar.PrintBar();
    ASSERT_NE(picture, nullptr);
    bar.DestroyWindow();
    // Without a window there is nothing to print, and the result is null.
    EXPECT_EQ(bar.PrintBar(), nullptr);
    GuiApplication::ProcessPendingMessages();
}

TEST(DockBarTest, FloatingKeepsAHiddenBarHidden) {
    CountingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 500, 400}, "frame"));
    DockBar bar;
    ASSERT_TRUE(bar.CreateBar(&frame, "Bar", SIZE{120, 300}));
    bar.FloatAt(POINT{10, 10});
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_FALSE(bar.IsBarVisible());
    // The size is taken over even while the bar is hidden.
    bar.SetFloatingSize(SIZE{150, 555});
    EXPECT_EQ(bar.GetBarRect().Height(), 555);
}

} // namespace
} // namespace TheTovrik::platform
