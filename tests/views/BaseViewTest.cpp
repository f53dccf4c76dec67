/*
 * Tests the scrolling view that displays a field list: who owns the list and its actions, how
 * zoom, scroll sizes and frame size depend on each other, and how mouse, keys and refresh requests
 * are passed on. Most tests give the view a list, send it window messages and then read the zoom,
 * the frame or the recorded clicks and ids. The frame's surround takes 8 pixels of width and 24 of
 * height, which explains most of the expected sizes. Key states and profile values outlive a
 * single test and are put back.
 */
#include "views/BaseView.h"
#include "ViewsTestSupport.h"
#include "controls/FieldInfoDialog.h"
#include "fields/FieldList.h"
#include "platform/Clock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ModalLoop.h"
#include "util/Profile.h"
#include "views/BaseDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::testing {
namespace {

using platform::MakeLParam;
using platform::POINT;
using platform::RECT;
using platform::SIZE;

class BaseViewTest : public ::testing::Test {
protected:
    // The frame is 400 by 300. RecalcLayout stretches the view from its initial 100 by 100 over
    // the client area, 392 by 276, on which later numbers rest.
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, RECT{10, 10, 410, 310}, "frame", true));
        ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 100, 100}, "view", true));
        frame.SetActiveView(&view);
        frame.RecalcLayout();
        platform::GuiApplication::ProcessPendingMessages();
    }
    // A Home key left held would turn the clicks of the next test into id queries.
    void TearDown() override {
        HoldKey(platform::VK_HOME, false);
        platform::GuiApplication::ProcessPendingMessages();
    }

    // Shows a list with one button at (10, 10)-(60, 30) and returns the button.
    ProbeField* ShowButtonList() {
        auto list = std::make_unique<FieldList>(1);
        ProbeField* button = AddField(*list, 5, RECT{10, 10, 60, 30}, FT_PUSHBUTTON);
        view.SetDisplayFieldList(std::move(list), nullptr);
        return button;
    }

    SIZE FrameSize() const {
        const RECT r = frame.GetWindowRect();
        return SIZE{r.Width(), r.Height()};
    }

    TestFrame frame;
    TestView view;
};

// The view takes ownership of list and actions. Setting a second pair deletes the first, and
// passing null actions leaves the view without any.
TEST_F(BaseViewTest, ADisplayedListIsAttachedAndItsPredecessorDeleted) {
    bool firstDeleted = false;
    bool firstActionsDeleted = false;
    auto first = std::make_unique<ProbeList>(1, &firstDeleted);
    FieldList* firstList = first.get();
    view.SetDisplayFieldList(std::move(first), std::make_unique<FakeActions>(&firstActionsDeleted));
    EXPECT_EQ(firstList->GetContainer(), &view);
    EXPECT_EQ(view.GetDisplayFieldList(), firstList);

    auto second = std::make_unique<FieldList>(2);
    FieldList* secondList = second.get();
    view.SetDisplayFieldList(std::move(second), nullptr);
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(firstActionsDeleted);
    EXPECT_EQ(secondList->GetContainer(), &view);
    EXPECT_EQ(view.GetViewActions(), nullptr);
}

// Taking the list hands it back with its container cleared. The actions belong with it: a caller
// who passes no place for them has them deleted, one who passes a pointer receives them alive.
// Taking from an empty view gives null.
TEST_F(BaseViewTest, TakingTheListDeletesTheActionsUnlessTheyAreAskedFor) {
    bool actionsDeleted = false;
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), std::make_unique<FakeActions>(&actionsDeleted));
    std::unique_ptr<FieldList> taken = view.TakeDisplayFieldList(nullptr);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->GetContainer(), nullptr);
    EXPECT_TRUE(actionsDeleted);
    EXPECT_EQ(view.GetDisplayFieldList(), nullptr);

    actionsDeleted = false;
    view.SetDisplayFieldList(std::move(taken), std::make_unique<FakeActions>(&actionsDeleted));
    std::unique_ptr<ViewActionList> actions;
    taken = view.TakeDisplayFieldList(&actions);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(actions);
    EXPECT_FALSE(actionsDeleted);
    EXPECT_EQ(view.GetViewActions(), nullptr);
    EXPECT_FALSE(view.TakeDisplayFieldList(nullptr));
}

// With no list there is nothing to scale: the zoom reads 0, setting it has no effect, a lookup by
// id gives null and the frame keeps its 400 by 300.
TEST_F(BaseViewTest, WithoutAListTheImageIsTheClientAreaAndNothingZooms) {
    EXPECT_EQ(view.GetImageSize(), (SIZE{392, 276}));
    EXPECT_EQ(view.GetZoom(), 0.0);
    view.SetZoom(2.0);
    EXPECT_EQ(view.GetFieldById(5), nullptr);
    view.FitFrameToImage(0);
    EXPECT_EQ(FrameSize(), (SIZE{400, 300}));
}

// A list without fields has no extent, so a client area of 141 by 50 is used. With the surround
// that makes a frame of 149 by 74.
TEST_F(BaseViewTest, AnEmptyImageFitsTheFrameToTheFallbackSize) {
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), nullptr);
    view.FitFrameToImage(0);
    platform::GuiApplication::ProcessPendingMessages();
    const int surroundX = 2 * TestFrame::kBorder;
    const int surroundY = TestFrame::kCaption + TestFrame::kBorder;
    EXPECT_EQ(FrameSize(), (SIZE{141 + surroundX, 50 + surroundY}));
    EXPECT_EQ(view.GetClientRect(), (RECT{0, 0, 141, 50}));
    EXPECT_EQ(view.GetZoom(), 1.0);
}

// At zoom 2 the fallback of 141 by 50 becomes 282 by 100 before the surround is added, giving a
// frame of 290 by 124.
TEST_F(BaseViewTest, TheFallbackSizeIsScaledByTheZoom) {
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), nullptr);
    view.SetZoom(2.0);
    view.FitFrameToImage(0);
    EXPECT_EQ(FrameSize(), (SIZE{282 + 8, 100 + 24}));
}

// At zoom 1 the frame would be 40 + 8 = 48 wide, less than the 136 it may shrink to. The zoom is
// therefore raised until the image fills the 128 pixels left inside the borders, and the height
// follows: 10 * 3.2 = 32, plus 24 gives 56.
TEST_F(BaseViewTest, ANarrowImageIsZoomedUpToTheMinimumTrackingWidth) {
    frame.minTrack = SIZE{136, 39};
    auto list = std::make_unique<FieldList>(1);
    AddField(*list, 1, RECT{0, 0, 40, 10});
    view.SetDisplayFieldList(std::move(list), nullptr);
    view.FitFrameToImage(0);
    platform::GuiApplication::ProcessPendingMessages();
    // (136 - 8) / 40
    EXPECT_DOUBLE_EQ(view.GetZoom(), 3.2);
    EXPECT_EQ(FrameSize(), (SIZE{136, 32 + 24}));
    EXPECT_EQ(view.GetClientRect(), (RECT{0, 0, 128, 32}));
}

// The zoom is the new width over the image width: 200 / 40 = 5, later 80 / 40 = 2. The scroll
// total takes the size from the message, not the zoomed image height of 50; a page is a tenth of
// the total and a line a tenth of a page.
TEST_F(BaseViewTest, ResizingZoomsTheListToTheWidthAndMinimisingDoesNot) {
    auto list = std::make_unique<FieldList>(1);
    AddField(*list, 1, RECT{0, 0, 40, 10});
    view.SetDisplayFieldList(std::move(list), nullptr);
    view.SendMessage(platform::WM_SIZE, platform::SIZE_RESTORED, MakeLParam(200, 100));
    EXPECT_DOUBLE_EQ(view.GetZoom(), 5.0);
    EXPECT_EQ(view.GetMapMode(), platform::MM_ANISOTROPIC);
    EXPECT_EQ(view.GetTotalSize(), (SIZE{200, 100}));
    EXPECT_EQ(view.GetPageSize(), (SIZE{20, 10}));
    EXPECT_EQ(view.GetLineSize(), (SIZE{2, 1}));
    view.SendMessage(platform::WM_SIZE, platform::SIZE_MAXIMIZED, MakeLParam(80, 100));
    EXPECT_DOUBLE_EQ(view.GetZoom(), 2.0);
    // Minimising reports a width of 0, which would bring the zoom down to 0 and lose the old
    // value.
    view.SendMessage(platform::WM_SIZE, platform::SIZE_MINIMIZED, MakeLParam(0, 0));
    EXPECT_DOUBLE_EQ(view.GetZoom(), 2.0);
}

// The zoom is found by dividing by the image width, so a width of 0 has to be left out and the
// zoom stays at 1.
TEST_F(BaseViewTest, AnImageWithoutWidthKeepsItsZoomOnResize) {
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), nullptr);
    view.SendMessage(platform::WM_SIZE, platform::SIZE_RESTORED, MakeLParam(200, 100));
    EXPECT_EQ(view.GetZoom(), 1.0);
}

// The sign of the total is dropped, so -200 counts as 200. A page or line size of 0 is replaced by
// a tenth of the next larger size.
TEST_F(BaseViewTest, ScrollSizesTakeTheirDefaultsFromTheTotal) {
    view.SetScrollSizes(platform::MM_TEXT, SIZE{300, -200}, SIZE{}, SIZE{});
    EXPECT_EQ(view.GetTotalSize(), (SIZE{300, 200}));
    EXPECT_EQ(view.GetPageSize(), (SIZE{30, 20}));
    EXPECT_EQ(view.GetLineSize(), (SIZE{3, 2}));
    // The replacement works per axis: the line width 7 is kept, while the 0 beside it becomes 40 /
    // 10 = 4.
    view.SetScrollSizes(platform::MM_TEXT, SIZE{300, 200}, SIZE{50, 40}, SIZE{7, 0});
    EXPECT_EQ(view.GetPageSize(), (SIZE{50, 40}));
    EXPECT_EQ(view.GetLineSize(), (SIZE{7, 4}));
}

// A press captures the mouse and the release gives it back and completes the click. A locked view
// drops press, release and double click alike, so it neither captures nor counts, and with Home
// held it does not report an id either.
TEST_F(BaseViewTest, AClickReachesTheListUnlessTheViewIsLocked) {
    ProbeField* button = ShowButtonList();
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    EXPECT_TRUE(view.HasMouseCapture());
    view.SendMessage(platform::WM_LBUTTONUP, 0, MakeLParam(20, 20));
    EXPECT_EQ(button->clicks, 1);
    EXPECT_FALSE(view.HasMouseCapture());

    view.SetLocked(true);
    EXPECT_TRUE(view.IsLocked());
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    view.SendMessage(platform::WM_LBUTTONUP, 0, MakeLParam(20, 20));
    view.SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, MakeLParam(20, 20));
    EXPECT_EQ(button->clicks, 1);
    EXPECT_FALSE(view.HasMouseCapture());
    HoldKey(platform::VK_HOME, true);
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    EXPECT_TRUE(view.informationIds.empty());
}

TEST_F(BaseViewTest, ALockedViewStillPassesMouseMovesAndKeysToTheList) {
    ProbeField* button = ShowButtonList();
    view.SetLocked(true);
    // A locked view does not capture on a press, so the test captures by hand before it moves the
    // mouse with the button held.
    view.CaptureMouse();
    view.SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, MakeLParam(20, 20));
    EXPECT_EQ(view.GetDisplayFieldList()->GetPressedField(), button);
    view.ReleaseMouse();

    EXPECT_FALSE(view.GetDisplayFieldList()->IsFocusMode());
    view.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 1);
    EXPECT_TRUE(view.GetDisplayFieldList()->IsFocusMode());
}

// Windows sends the double click message in place of the second press. It counts as a full click
// at once, since the test sends no further release, and it must leave no capture behind.
TEST_F(BaseViewTest, ADoubleClickActsAsAClickOnThePressedField) {
    ProbeField* button = ShowButtonList();
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    view.SendMessage(platform::WM_LBUTTONUP, 0, MakeLParam(20, 20));
    view.SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, MakeLParam(20, 20));
    EXPECT_EQ(button->clicks, 2);
    EXPECT_FALSE(view.HasMouseCapture());
}

// Fields 8 and 9 cover the same area. The caption is passed over although it was added later, so 8
// is reported. The point (80, 70) lies only in the surrounding frame 7, which does not count as a
// hit and gives 0.
TEST_F(BaseViewTest, AClickWithHomeHeldShowsTheIdOfTheFieldUnderACaption) {
    auto list = std::make_unique<FieldList>(1);
    AddField(*list, 7, RECT{0, 0, 100, 80}, FT_FRAME);
    AddField(*list, 8, RECT{10, 10, 60, 30}, FT_INTEGER);
    AddField(*list, 9, RECT{10, 10, 60, 30}, FT_CAPTION);
    view.SetDisplayFieldList(std::move(list), nullptr);
    HoldKey(platform::VK_HOME, true);
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(80, 70));
    EXPECT_EQ(view.informationIds, (std::vector<int32_t>{8, 0}));
    EXPECT_FALSE(view.HasMouseCapture());
}

TEST_F(BaseViewTest, AClickWithHomeHeldRunsTheFieldInformationDialogOnTheField) {
    auto list = std::make_unique<FieldList>(1);
    AddField(*list, 8, RECT{10, 10, 60, 30}, FT_INTEGER);
    view.SetDisplayFieldList(std::move(list), nullptr);
    view.showInformation = true;
    // Stays -1 if no dialog ever opens, which is no id used here.
    int32_t shownId = -1;
    // The script plays the user inside the modal loop and has to end the dialog itself. The cast
    // to a reference throws if some other window was opened.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<FieldInfoDialog&>(window);
        shownId = dialog.GetFieldId();
        dialog.EndDialog(1);
    });
    HoldKey(platform::VK_HOME, true);
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(shownId, 8);
}

TEST_F(BaseViewTest, AKeyActsOnceOnItsPressAndNotAgainOnItsRelease) {
    ShowButtonList();
    // The lParam of a key release: repeat count 1, with bits 30 and 31 set for a key that was down
    // and is now going up.
    const platform::LPARAM released = 1 | (platform::LPARAM{3} << 30);
    view.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 1);
    view.SendMessage(platform::WM_KEYUP, platform::VK_SPACE, released);
    EXPECT_TRUE(view.GetDisplayFieldList()->IsFocusMode());
    view.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    view.SendMessage(platform::WM_KEYUP, platform::VK_ESCAPE, released);
    EXPECT_FALSE(view.GetDisplayFieldList()->IsFocusMode());
}

// While held, the key gives both the top bit and the lowest bit, so a caller who looks at the low
// byte alone sees it as well.
TEST_F(BaseViewTest, IsKeyDownReportsTheHeldStateInTheLowByte) {
    EXPECT_EQ(view.IsKeyDown(platform::VK_HOME), 0);
    HoldKey(platform::VK_HOME, true);
    EXPECT_EQ(view.IsKeyDown(platform::VK_HOME), 0x8001);
}

// The first request comes at tick 5000 with a delay of 250. Requests made at tick 5100 change
// neither the delay nor the start, whether they ask for a shorter or a longer wait.
TEST_F(BaseViewTest, TheFirstPendingRefreshDelayIsKept) {
    platform::ManualClock clock{5000};
    // Declared after the clock it is given, so it is gone before that clock is destroyed.
    platform::ScopedClock scoped(clock);
    EXPECT_FALSE(view.IsPropertiesDirty());
    view.RequestPropertiesRefresh(250);
    clock.Advance(100);
    view.RequestPropertiesRefresh(0);
    view.RequestPropertiesRefresh(400);
    EXPECT_EQ(view.GetRefreshDelay(), 250u);
    EXPECT_EQ(view.GetRefreshStartTick(), 5000u);
    EXPECT_TRUE(view.IsPropertiesDirty());
}

// The frame has its new size as soon as the request returns; no pending messages are processed
// before the check.
TEST_F(BaseViewTest, ARefreshRequestFitsTheFrame) {
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), nullptr);
    view.RequestPropertiesRefresh(0);
    EXPECT_EQ(view.GetRefreshDelay(), 0u);
    EXPECT_EQ(FrameSize(), (SIZE{141 + 8, 50 + 24}));
}

TEST_F(BaseViewTest, AFieldEventRunsTheActionsOfThatField) {
    ProbeField* button = ShowButtonList();
    auto actions = std::make_unique<FakeActions>();
    FakeActions* fake = actions.get();
    // Actions are set only together with a list, so the list is taken out and handed straight back
    // with them.
    view.SetDisplayFieldList(view.TakeDisplayFieldList(nullptr), std::move(actions));
    view.OnFieldEvent(button);
    EXPECT_EQ(fake->fired, (std::vector<int32_t>{5}));
    EXPECT_EQ(fake->lastFlags, 0);
    EXPECT_TRUE(view.IsPropertiesDirty());

    view.FireViewActions(9);
    EXPECT_EQ(fake->fired, (std::vector<int32_t>{5, 9}));

    // A report without a field stands for the pressed one.
    view.OnFieldEvent(nullptr);
    // No field is pressed yet, so the report without a field runs nothing. After the press below
    // the same call stands for the button and adds a second 5.
    EXPECT_EQ(fake->fired, (std::vector<int32_t>{5, 9}));
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    view.OnFieldEvent(nullptr);
    EXPECT_EQ(fake->fired, (std::vector<int32_t>{5, 9, 5}));
}

// The fake action reports a change, so the frame is fitted to the image of 200 by 100 and becomes
// 208 by 124.
TEST_F(BaseViewTest, AnActionThatChangedAFieldRefitsTheFrame) {
    auto list = std::make_unique<FieldList>(1);
    AddField(*list, 5, RECT{0, 0, 200, 100}, FT_PUSHBUTTON);
    auto actions = std::make_unique<FakeActions>();
    actions->changes = true;
    view.SetDisplayFieldList(std::move(list), std::move(actions));
    view.FireViewActions(5);
    EXPECT_EQ(FrameSize(), (SIZE{200 + 8, 100 + 24}));
}

TEST_F(BaseViewTest, AClickOnAFieldRunsItsActions) {
    ShowButtonList();
    auto actions = std::make_unique<FakeActions>();
    FakeActions* fake = actions.get();
    view.SetDisplayFieldList(view.TakeDisplayFieldList(nullptr), std::move(actions));
    view.GetDisplayFieldList()->GetFieldAt(0)->SetEnabled(true);
    view.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakeLParam(20, 20));
    view.GetDisplayFieldList()->NotifyContainer();
    // The press and the notification together run the actions of field 5 exactly once.
    EXPECT_EQ(fake->fired, (std::vector<int32_t>{5}));
}

// Scrolling by (30, 40) moves the image's origin that far up and left on the screen, and the
// client DC maps the image point (30, 40) to the window's corner. Drawing and hit testing in image
// coordinates depend on the two agreeing.
TEST_F(BaseViewTest, InvalidationAndScreenOriginFollowTheScrollPosition) {
    const POINT origin = view.GetScreenOrigin();
    view.ScrollToPosition(POINT{30, 40});
    EXPECT_EQ(view.GetScreenOrigin(), (POINT{origin.x - 30, origin.y - 40}));
    auto dc = view.CreateClientDC();
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->LPtoDP(POINT{30, 40}), (POINT{0, 0}));
    view.ReleaseClientDC(std::move(dc));
    view.ReleaseClientDC(nullptr);

    // This view never gets a window: invalidating it must do nothing and asking for a DC gives
    // null.
    TestView unborn;
    const RECT area{0, 0, 10, 10};
    unborn.InvalidateArea(&area);
    EXPECT_EQ(unborn.CreateClientDC(), nullptr);
}

// Child windows are placed in image coordinates. The one at 300 shows at 300 - 250 = 50 after
// scrolling; the one created afterwards at 400 must show at 150 straight away and return to 400
// once the view is scrolled back.
TEST_F(BaseViewTest, FieldWindowsMoveWithTheScrollPositionWherePlacedBeforeOrAfter) {
    platform::Window before;
    ASSERT_TRUE(before.Create(&view, RECT{10, 300, 60, 320}, "before", true));
    view.ScrollToPosition(POINT{0, 250});
    platform::Window after;
    ASSERT_TRUE(after.Create(&view, RECT{10, 400, 60, 420}, "after", true));
    const int top = view.ClientToScreen(POINT{0, 0}).y;
    EXPECT_EQ(before.ClientToScreen(POINT{0, 0}).y - top, 50);
    EXPECT_EQ(after.ClientToScreen(POINT{0, 0}).y - top, 150);
    view.ScrollToPosition(POINT{});
    EXPECT_EQ(after.ClientToScreen(POINT{0, 0}).y - top, 400);
    after.DestroyWindow();
    before.DestroyWindow();
}

TEST_F(BaseViewTest, ACentringViewShowsASmallImageInTheMiddle) {
    view.SetCentering(true);
    view.SetScrollSizes(platform::MM_TEXT, SIZE{92, 1000});
    // The image is taller than the window: the vertical bar takes its room from the width.
    ASSERT_TRUE(view.GetScrollBar(platform::SB_VERT).visible);
    const int width = view.GetClientRect().Width();
    EXPECT_EQ(width, 392 - platform::Window::GetScrollBarSize());
    auto dc = view.CreateClientDC();
    ASSERT_TRUE(dc);
    // Half of the spare width lies on each side. The image is taller than the window, so nothing
    // is added at the top.
    EXPECT_EQ(dc->LPtoDP(POINT{0, 0}), (POINT{(width - 92) / 2, 0}));
}

TEST_F(BaseViewTest, TheViewPaintsItsListOverTheListBackground) {
    auto list = std::make_unique<FieldList>(1);
    ProbeField* field = AddField(*list, 1, RECT{10, 10, 40, 40});
    field->valueColor = platform::RGB(0, 0, 255);
    view.SetDisplayFieldList(std::move(list), nullptr);
    // The size message also sets the zoom from the width; SetZoom(1.0) then makes one image unit
    // one pixel, so the field's rectangle can be read as pixel positions.
    view.SendMessage(platform::WM_SIZE, platform::SIZE_RESTORED, MakeLParam(392, 276));
    view.SetZoom(1.0);
    auto picture = platform::Bitmap::CreateCompatible(392, 276);
    ASSERT_TRUE(view.PrintWindow(*picture));
    const platform::COLORREF background = picture->GetPixel(200, 200);
    EXPECT_NE(background, platform::RGB(0, 0, 255));
    EXPECT_EQ(picture->GetPixel(20, 20), platform::RGB(0, 0, 255));

    // Scrolled by 10, the field covers 0 to 30 instead of 10 to 40: pixel 5 now falls inside it
    // and 35 outside.
    view.ScrollToPosition(POINT{10, 10});
    ASSERT_TRUE(view.PrintWindow(*picture));
    EXPECT_EQ(picture->GetPixel(5, 5), platform::RGB(0, 0, 255));
    EXPECT_EQ(picture->GetPixel(35, 35), background);

    // Without a list the view fills itself with its own background colour.
    TestView empty;
    ASSERT_TRUE(empty.Create(nullptr, RECT{0, 0, 20, 20}, "empty", false));
    empty.SetBackgroundColor(platform::RGB(1, 2, 3));
    auto blank = platform::Bitmap::CreateCompatible(20, 20);
    ASSERT_TRUE(empty.PrintWindow(*blank));
    EXPECT_EQ(blank->GetPixel(5, 5), platform::RGB(1, 2, 3));
}

TEST_F(BaseViewTest, TheImageExtentIsSetOnTheRootOfTheDocumentsList) {
    // The list belongs to the document and is not displayed by the view, so the extent can only
    // get there by way of the document.
    class ListDoc : public BaseDoc {
    public:
        FieldList* GetFieldList() override { return &list; }
        FieldList list{1};
    } document;
    document.list.GetRootField().SetRect(0, 0, 300, 0);
    view.SetDocument(&document);
    EXPECT_EQ(view.GetBaseDoc(), &document);
    EXPECT_EQ(document.GetFirstView(), &view);
    view.SetImageExtent(250, 90);
    EXPECT_EQ(document.list.GetRootField().GetWidth(), 250);
    // A root height of 0 stays 0 although 90 was given; only the width is replaced.
    EXPECT_EQ(document.list.GetRootField().GetHeight(), 0);
    EXPECT_TRUE(view.IsPropertiesDirty());
    // The document is a local and goes before the fixture's view, so the view is taken off it
    // first. That also removes the view from the document's views.
    view.SetDocument(nullptr);
    EXPECT_EQ(document.GetFirstView(), nullptr);
}

TEST_F(BaseViewTest, TheOwnedFlagIsKept) {
    EXPECT_FALSE(view.IsOwned());
    view.SetOwned(true);
    EXPECT_TRUE(view.IsOwned());
}

// The first view reads the built-in defaults because nothing is stored yet. The second is made
// after the writes and sees them, while a value that was not written, such as the y offset, keeps
// its default of 21.
TEST(BaseViewSpacingTest, TheDefaultSpacingComesFromTheProfile) {
    {
        TestView view;
        const DefaultSpacing& spacing = view.GetDefaultSpacing();
        EXPECT_EQ(spacing.idOffset, 1);
        EXPECT_EQ(spacing.xGap, 2);
        EXPECT_EQ(spacing.yGap, 5);
        EXPECT_EQ(spacing.xOffset, 132);
        EXPECT_EQ(spacing.yOffset, 21);
        EXPECT_FALSE(spacing.equalGaps);
    }
    ASSERT_TRUE(WriteProfileInt("Defaults", "XOffset", 50));
    ASSERT_TRUE(WriteProfileInt("Defaults", "EqualGap", 1));
    ASSERT_TRUE(WriteProfileInt("Defaults", "TitleWidth", 30));
    TestView view;
    EXPECT_EQ(view.GetDefaultSpacing().xOffset, 50);
    EXPECT_EQ(view.GetDefaultSpacing().titleWidth, 30);
    EXPECT_TRUE(view.GetDefaultSpacing().equalGaps);
    EXPECT_EQ(view.GetDefaultSpacing().yOffset, 21);
    // A null key removes the whole section, so other tests find the defaults again.
    WriteProfileString("Defaults", nullptr, nullptr);
}

} // namespace
} // namespace TheTovrik::testing
