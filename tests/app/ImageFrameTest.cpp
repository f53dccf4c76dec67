/*
 * Tests the program's image windows from the outside: a real application is started without a
 * server session, frames are opened in it, window messages are sent to them, and the resulting
 * rectangles, modes, menus and pictures are compared. The fixtures build on one another, the base
 * one supplying the clock, key state, message box answers and a 700 x 500 image area, the derived
 * ones adding floating mode, real image views, a recording image host or the designer. What
 * start-up reads, such as the mode, the desktop size and the server host, has to be set before the
 * base SetUp runs. Handlers report back through variables at namespace scope or through captured
 * locals. Menus and buttons are compared after UpdateCommandStates, and posted work after
 * ProcessPendingMessages.
 */
#include "app/CustomMiniDockFrame.h"
#include "app/BaseImageDoc.h"
#include "app/BaseStatusBar.h"
#include "app/MainFrameMessage.h"
#include "app/ScreenCommands.h"
#include "app/clsWorkspaceConfiguration.h"
#include "dialogs/PrintManager.h"
#include "app/CMotionSensor.h"
#include "app/CScalableToolBar.h"
#include "app/FloatingChildFrame.h"
#include "app/FrameMetrics.h"
#include "app/ImageChildFrame.h"
#include "app/ImageFrameView.h"
#include "app/MDIChildFrame.h"
#include "app/MainFrame.h"
#include "app/OfflineServerHost.h"
#include "app/ScaleSizing.h"
#include "app/ServerHost.h"
#include "app/TovrikApp.h"
#include "app/TovrikDocTemplate.h"
#include "app/TovrikImageView.h"
#include "app/WorkspaceManager.h"
#include "app/WorkstationSettings.h"
#include "app/clsCaptionManager.h"

#include "WorkspaceTestSupport.h"

#include "../common/BoundedWait.h"
#include "../common/ReferencePicture.h"
#include "../dialogs/ServerBankTestFolder.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/ShortcutMap.h"
#include "session/BaseViewManager.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "fields/FieldType.h"
#include "platform/Clock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DesktopOpener.h"
#include "platform/gui/Printer.h"
#include "views/ModalDialog.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/ToolBarControl.h"
#include "platform/gui/WindowStacking.h"
#include "session/ActiveImages.h"
#include "session/TovrikImageHost.h"
#include "session/UsedImages.h"
#include "util/Profile.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/DefaultSpacingDialog.h"
#include "views/DesignerCommand.h"
#include "views/MoveSelDlg.h"
#include "views/ViewActionList.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <unistd.h>

namespace TheTovrik {
namespace {

// Never destroyed: the log's thread may still read the clock while a test ends.
platform::ManualClock& SharedClock() {
    // The one clock serves every fixture in turn, so its time runs on from test to test: it reads
    // 1000 for the first one and more once a test has advanced it. A test may therefore rely on
    // how far it moves the clock, but not on the absolute reading.
    static auto* clock = new platform::ManualClock{1000};
    return *clock;
}

using platform::POINT;
using platform::RECT;
using platform::SIZE;

// An image view as far as the frame sees it: it records the requests the frame makes of it.
class RecordingImageView final : public BaseView, public ImageFrameView {
public:
    // The window is destroyed here, while the object is still a RecordingImageView. Left to a base
    // destructor, virtual calls made during the destruction would no longer reach the overrides
    // below, and the vectors they write to would already be gone.
    ~RecordingImageView() override { DestroyWindow(); }
    void ForwardFrameClick(POINT screen) override { clicks.push_back(screen); }
    void ShowImageStatus(uintptr_t key, POINT) override { statusKeys.push_back(key); }
    void MarkFrameModeChanged() override { ++modeChanges; }
    bool IsHideOnClose() const override { return false; }
    int GetScreenId() const override { return 1234; }
    bool IsEditMode() const override { return editMode; }
    // The save flag is sticky: once a change of mode has come with save set, saved stays true,
    // whatever later calls pass. A test that expects false thus proves that no call so far asked
    // for saving, not just the last one.
    void SetEditMode(bool edit, bool save) override {
        editMode = edit;
        saved = saved || save;
    }

    std::vector<POINT> clicks;
    std::vector<uintptr_t> statusKeys;
    int modeChanges = 0;
    bool editMode = false;
    bool saved = false;
};

// The keys the tests pretend to hold. They live at namespace scope because the reader installed in
// SetUp is a plain function with no object to ask. SetUp clears both, so a test that ends with a
// key held does not pass it on to the next one.
bool ctrlHeld = false;
bool altHeld = false;
bool ReadKeys(platform::UINT key) {
    return (key == platform::VK_CONTROL && ctrlHeld) || (key == platform::VK_MENU && altHeld);
}

// Text of the latest message box. SetUp leaves it alone, so it can still hold the text of an
// earlier test. A comparison means something when the test has brought up a box of its own since,
// or has cleared the string first, as the test that closes a frame in edit mode does.
std::string shown;

// Starts a whole application per test, with its main frame shown and the image area brought to 700
// x 500; many expected rectangles in the tests are worked out from that size. Frames opened
// through template_ carry a RecordingImageView, which the tests reach by a dynamic_cast of
// GetView. Derived fixtures do their own preparation first and then call this SetUp, since the
// application is initialised inside it.
class ImageFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock_);
        platform::SetKeyStateReader(&ReadKeys);
        ctrlHeld = false;
        altHeld = false;
        // Boxes are answered at once with IDOK, so no test waits for a user. For a yes or no
        // question that is not a yes: leaving edit mode through this handler drops the changes,
        // which the edit mode test checks with saved staying false.
        platform::SetMessageBoxHandler(
            [](platform::Window*, std::string_view text, std::string_view, platform::UINT) {
                shown = std::string(text);
                return platform::IDOK;
            });
        // A name of its own per test: a server of an earlier test still closing would otherwise
        // answer as a running instance.
        static int run = 0;
        app_.SetInstanceName("image-frame-test-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
        // The frames need no server; a session would bring up the logon dialog.
        app_.SetServerHost(MakeServerHost());
        // The clock, the key reader, the box handler, the instance name and the server host are
        // all in place by now, so that start-up already runs with them. Anything a derived fixture
        // wants to influence here must be set before it calls this SetUp, or, for the host,
        // returned from MakeServerHost.
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.GetFrame();
        ASSERT_NE(frame_, nullptr);
        frame_->ShowRestored();
        platform::GuiApplication::ProcessPendingMessages();
        // Last in SetUp on purpose: a failed ASSERT inside the helper only leaves the helper, but
        // it still counts as a fatal failure, and GoogleTest then skips the test's body. Tests
        // therefore run only with an area that really has this size.
        SizeImageArea(700, 500);
    }
    void TearDown() override {
        // The fake window is declared after app_ and so is destroyed before it. Taking it off the
        // tab here, while both are alive, keeps the workspace manager from being left with a
        // pointer to a destroyed window when the application itself is taken down.
        if (tabWindow_)
            app_.GetWorkspaceManager()->RemoveWindowFromTabs(tabWindow_.get());
        // These go back while app_ still exists, since members are destroyed after TearDown has
        // returned. Whatever the application does on its way out therefore no longer meets the
        // test's answers, keys or clock, so a test that needs them for closing a frame has to
        // close it itself.
        platform::SetMessageBoxHandler(nullptr);
        platform::SetKeyStateReader(nullptr);
        platform::SetClock(nullptr);
    }

    // Tiling needs windows on the current workspace tab; the frames of these tests have views of
    // their own, so one workspace window stands on the tab for them.
    void PutWindowOnCurrentTab() {
        // Meant to be called at most once per test: a second call would destroy the first fake
        // while the manager still has it on the tab. The fake goes on whichever tab is current at
        // the time of the call, which is why tests that switch tabs have to mind the order.
        tabWindow_ = std::make_unique<testing::FakeWorkspaceWindow>(nullptr, RECT{0, 0, 10, 10}, 1234, GuidString());
        ASSERT_TRUE(app_.GetWorkspaceManager()->AddImageWindow(
            tabWindow_.get(), app_.GetWorkspaceManager()->GetCurrentTabIndex(), nullptr));
    }
    // A virtual hook rather than a constructor argument, because it is called from SetUp, when the
    // derived object is complete. An override may therefore use members of its own class, as
    // LockImageTest does with its image host; a call from the base constructor would never reach
    // the override.
    virtual std::unique_ptr<ServerHost> MakeServerHost() { return std::make_unique<OfflineServerHost>(); }

    // Makes the main frame's image area exactly that size.
    void SizeImageArea(int width, int height) {
        const RECT client = frame_->GetClientRect();
        const RECT area = frame_->GetMDIClientRect();
        const RECT window = frame_->GetWindowRect();
        // The window changes by the difference between the wanted and the present area, so the
        // bars and borders around the area need not be known. If the area is 880 wide and 700 is
        // wanted, the right edge moves by -180. That is exact only while the bars keep their
        // thickness, which the two checks below confirm after the messages have run.
        frame_->MoveWindow(RECT{window.left, window.top, window.right + width - area.Width(),
                                window.bottom + height - area.Height()});
        platform::GuiApplication::ProcessPendingMessages();
        ASSERT_EQ(frame_->GetMDIClientRect().Width(), width) << client.Width();
        ASSERT_EQ(frame_->GetMDIClientRect().Height(), height);
    }

    // Uses EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one. A failed open therefore comes back as null, and
    // a test that goes on with the pointer should check it first.
    ImageChildFrame* Open(const RECT& rect, const char* title = "Image") {
        ImageChildFrame* frame = template_.OpenImage(frame_, rect, title);
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // Drags the frame by its caption so that the cursor ends at `to` (main frame client
    // coordinates), in one step after passing the click slop.
    void DragCaption(ImageChildFrame& frame, POINT grab, POINT to) {
        // Mouse messages carry points relative to the frame, while `to` is in the main frame's
        // coordinates. The frame moves under the cursor during the drag, so its rectangle is read
        // again before the release; with the old one the release would land somewhere else. The
        // first step of 10 by 10 gets past the click slop. Grabbed at (50, 10) and sent to (380,
        // 160), a frame ends with its top left at (330, 150) unless something snaps or limits it.
        const RECT start = frame.GetWindowRect();
        frame.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                          platform::MakeLParam(grab.x, grab.y));
        const POINT pressed{start.left + grab.x, start.top + grab.y};
        MoveCursor(frame, POINT{pressed.x + 10, pressed.y + 10}, platform::MK_LBUTTON);
        MoveCursor(frame, to, platform::MK_LBUTTON);
        const RECT now = frame.GetWindowRect();
        frame.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(to.x - now.left, to.y - now.top));
    }
    static void MoveCursor(ImageChildFrame& frame, POINT to, platform::UINT flags) {
        // The rectangle is read at each call and not kept by the caller, because the message
        // before may have moved the frame. For a frame now at (10, 10), a cursor at (60, 20) is
        // sent as (50, 10).
        const RECT now = frame.GetWindowRect();
        frame.SendMessage(platform::WM_MOUSEMOVE, flags,
                          platform::MakeLParam(to.x - now.left, to.y - now.top));
    }

    // The order of these members matters. They are built from the top down and destroyed from the
    // bottom up, so the settings folder is there before the application is built and remains until
    // it is gone, and the template and the fake window go before the application they were used
    // with.
    testing::ServerBankTestFolder settings_;
    platform::ManualClock& clock_ = SharedClock();
    TovrikApp app_{{"TovrikWorkstation"}};
    MainFrame* frame_ = nullptr;
    TovrikDocTemplate template_{[] { return std::make_unique<RecordingImageView>(); }};
    std::unique_ptr<testing::FakeWorkspaceWindow> tabWindow_;
};

RECT PlacedAt(ImageChildFrame* frame) {
    return frame->GetWindowRect();
}

// Each window is 301 x 201 and counts as 300 x 200. C goes to the top left and B one item lower,
// 200 pixels down at 199. A third item below would end at 600, past the 502 there is, so A opens
// the next column, 300 to the right of -1, at 299.
TEST_F(ImageFrameTest, TileImagesPacksThreeEqualWindowsAsTheTilerDoes) {
    // Windows one pixel larger than the tiled size, in an area one pixel larger on each side:
    // the tiler sees three 300 x 200 items in 702 x 502, placed from (-1, -1).
    ImageChildFrame* a = Open(RECT{50, 50, 351, 251}, "A");
    ImageChildFrame* b = Open(RECT{60, 60, 361, 261}, "B");
    ImageChildFrame* c = Open(RECT{70, 70, 371, 271}, "C");
    // With no window on the current tab the command, and its key, do nothing.
    frame_->SendMessage(platform::WM_COMMAND, (1u << 16) | MainFrame::ID_TILE_IMAGES);
    EXPECT_EQ(PlacedAt(c), (RECT{70, 70, 371, 271}));
    PutWindowOnCurrentTab();
    // The high word of 1 is what Windows puts into WM_COMMAND when the command comes from an
    // accelerator key instead of a menu, where it is 0. Sending this form covers the key; the
    // close and oversize tests send the plain one.
    frame_->SendMessage(platform::WM_COMMAND, (1u << 16) | MainFrame::ID_TILE_IMAGES);
    // The area starts below the menu's row.
    const int top = frame_->GetMDIClientRect().top;
    EXPECT_EQ(PlacedAt(c), (RECT{-1, top - 1, 300, top + 200}));
    EXPECT_EQ(PlacedAt(b), (RECT{-1, top + 199, 300, top + 400}));
    EXPECT_EQ(PlacedAt(a), (RECT{299, top - 1, 600, top + 200}));
    // Placement order is C, B, A: the last placed is the active one.
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), a);
}

TEST_F(ImageFrameTest, TheCloseCommandClosesTheActiveImage) {
    ImageChildFrame* first = Open(RECT{10, 10, 311, 211}, "First");
    ImageChildFrame* second = Open(RECT{20, 20, 321, 221}, "Second");
    ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), second);
    // The handle is taken before the close because the frame object must not be asked for it
    // afterwards. IsWindow accepts a handle whose window is gone, which makes it the way to tell
    // that the close happened. The first command below has no window on the tab and leaves the
    // frame open; the second closes it.
    const platform::HWND closed = second->GetSafeHwnd();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_FILE_CLOSE);
    EXPECT_TRUE(platform::Window::IsWindow(closed));
    PutWindowOnCurrentTab();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_FILE_CLOSE);
    EXPECT_FALSE(platform::Window::IsWindow(closed));
    EXPECT_TRUE(platform::Window::IsWindow(first->GetSafeHwnd()));
}

// Big is 801 x 601 and counts as 800 x 600, more than the 702 x 502 in both directions, so nothing
// can share a layer with it. Small then starts a layer of its own, shifted by 25 pixels right and
// down: -1 + 25 gives 24, and its size of 301 x 201 is kept, ending at 325 and 225.
TEST_F(ImageFrameTest, AnOversizeWindowStandsAloneAndTheNextLayerIsOffset) {
    ImageChildFrame* big = Open(RECT{10, 10, 811, 611}, "Big");
    ImageChildFrame* small = Open(RECT{20, 20, 321, 221}, "Small");
    PutWindowOnCurrentTab();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TILE_IMAGES);
    const int top = frame_->GetMDIClientRect().top;
    EXPECT_EQ(PlacedAt(big), (RECT{-1, top - 1, 800, top + 600}));
    EXPECT_EQ(PlacedAt(small), (RECT{24, top + 24, 325, top + 225}));
}

// The coordinates count from the top left of the image area, not of the main frame. The test adds
// the area's top to the vertical values, so the table does not depend on the height of the menu's
// row.
struct SnapCase {
    const char* name;
    RECT obstacle;
    POINT dropAt;   // where the dragged frame's top-left would go without snapping
    POINT expected; // where it ends
};

// In the third case the 200 x 150 frame is dropped at (300, 330), well inside the obstacle. Its
// bottom edge at 480 is 18 from the border line at 498, so it is pulled down to 348, where 348 +
// 150 = 498. In the last case the left edge at 720 is 22 from the line at 698, within the distance
// of 40, and still stays where it was dropped.
TEST_F(ImageFrameTest, DraggingByTheCaptionSnapsAsThePolicySays) {
    // The area is (0, 0, 700, 500) below the menu's row: its borders are 2 pixels in; the snap
    // distance is twice the caption height, 40.
    const SnapCase cases[] = {
        {"exactly the distance snaps", {100, 100, 400, 300}, {440, 200}, {400, 200}},
        {"one more does not", {100, 100, 400, 300}, {441, 200}, {441, 200}},
        {"deep among others only the borders count", {100, 100, 600, 450}, {300, 330}, {300, 348}},
        {"a snap that would leave the area is dropped", {100, 100, 400, 300}, {720, 200}, {720, 200}},
    };
    const int top = frame_->GetMDIClientRect().top;
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageChildFrame* obstacle =
            Open(RECT{c.obstacle.left, c.obstacle.top + top, c.obstacle.right, c.obstacle.bottom + top});
        ImageChildFrame* moving = Open(RECT{0, top, 200, top + 150});
        const POINT grab{50, 10};
        // The table says where the top left corner should go, while DragCaption wants the cursor's
        // end point, so the grab offset is added to it. For the first case that makes (440 + 50,
        // 200 + 10) below the area's top.
        DragCaption(*moving, grab, POINT{c.dropAt.x + grab.x, c.dropAt.y + top + grab.y});
        const RECT r = moving->GetWindowRect();
        EXPECT_EQ((POINT{r.left, r.top}), (POINT{c.expected.x, c.expected.y + top}));
        EXPECT_EQ(r.Width(), 200);
        // Both frames go before the next case. A frame left behind would be one more obstacle
        // there, and its edges could pull the moving frame somewhere the table does not expect.
        moving->DestroyWindow();
        obstacle->DestroyWindow();
    }
}

// Dropped at (330, 150), the 200 wide frame has its left edge 30 from the first window's right
// edge at 300 and its right edge, at 530, also 30 from the second window's left edge at 560.
// Ending at 300 shows that the window opened first decided; the second one would have given 360.
TEST_F(ImageFrameTest, OfTwoObstaclesAtTheSameDistanceTheFirstWins) {
    Open(RECT{100, 100, 300, 300}, "first");
    Open(RECT{560, 100, 690, 300}, "second");
    ImageChildFrame* moving = Open(RECT{0, 0, 200, 150});
    DragCaption(*moving, POINT{50, 10}, POINT{330 + 50, 150 + 10});
    EXPECT_EQ(moving->GetWindowRect().left, 300);
}

// The drop at 420 is 20 away from the obstacle's right edge at 400, well inside the snap distance
// of 40. Without Ctrl the frame would be pulled to 400, so a left edge of 420 shows that the key
// turned the snapping off.
TEST_F(ImageFrameTest, WithCtrlHeldTheMoveNeitherSnapsNorKeepsItsPlace) {
    Open(RECT{100, 100, 400, 300});
    ImageChildFrame* moving = Open(RECT{0, 0, 200, 150});
    ctrlHeld = true;
    DragCaption(*moving, POINT{50, 10}, POINT{420 + 50, 200 + 10});
    EXPECT_EQ(moving->GetWindowRect().left, 420);
}

TEST_F(ImageFrameTest, ACaptionPressWithinTheSlopIsAClickAndBeyondItAMove) {
    ImageChildFrame* frame = Open(RECT{100, 100, 300, 250});
    auto* view = dynamic_cast<RecordingImageView*>(frame->GetView());
    ASSERT_NE(view, nullptr);
    struct Step {
        int dx;
        int dy;
        bool click;
    };
    // The slop is 3 pixels across and 2 down: a move of (3, 2) still counts as a click, while 4
    // across or 3 down alone makes it a move. The recorded clicks are cleared and the rectangle is
    // read anew in each round, because the two later steps really move the frame.
    for (const Step& s : {Step{3, 2, true}, Step{4, 0, false}, Step{0, 3, false}}) {
        view->clicks.clear();
        const RECT before = frame->GetWindowRect();
        frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(60, 10));
        MoveCursor(*frame, POINT{before.left + 60 + s.dx, before.top + 10 + s.dy}, platform::MK_LBUTTON);
        const RECT after = frame->GetWindowRect();
        frame->SendMessage(
            platform::WM_LBUTTONUP, 0,
            platform::MakeLParam(before.left + 60 + s.dx - after.left, before.top + 10 + s.dy - after.top));
        EXPECT_EQ(view->clicks.size(), s.click ? 1u : 0u) << s.dx << "," << s.dy;
        EXPECT_EQ(frame->GetWindowRect() == before, s.click);
    }
}

// The number comes from the view: RecordingImageView answers 1234 to GetScreenId, and the frame
// shows it in a message box, which the handler from SetUp stores. The key has to be reported by
// the installed reader, since the flags sent with the message name only the mouse button.
TEST_F(ImageFrameTest, CtrlDoubleClickOnTheCaptionShowsTheScreenId) {
    ImageChildFrame* frame = Open(RECT{100, 100, 300, 250});
    ctrlHeld = true;
    frame->SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, platform::MakeLParam(60, 10));
    EXPECT_EQ(shown, "SID: 1234");
}

// For one dragged edge: the rectangle the drag proposes, the one the rule should make of it, and
// the zoom that goes with the result. The expected rectangles show which side gives way, since the
// dragged edge stays where the drag put it unless a corner takes the smaller ratio.
struct SizingCase {
    int edge;
    RECT proposed;
    RECT expected;
    double zoom;
};

TEST(ScaleSizingTest, EachEdgeKeepsTheImageAspect) {
    // Image 200 x 100, frame extra 12 x 32: a window of 212 x 132 shows it at zoom 1.
    const SIZE image{200, 100};
    const SIZE extra{12, 32};
    const SIZE max = ScaleSizing::kMaxTrack;
    const SizingCase cases[] = {
        {ScaleSizing::kLeft, {-200, 0, 212, 132}, {-200, 0, 212, 232}, 2.0},
        {ScaleSizing::kRight, {0, 0, 412, 132}, {0, 0, 412, 232}, 2.0},
        {ScaleSizing::kTop, {0, -100, 212, 132}, {0, -100, 412, 132}, 2.0},
        {ScaleSizing::kBottom, {0, 0, 212, 82}, {0, 0, 112, 82}, 0.5},
        // Corners take the smaller ratio: 3 across, 1.5 down.
        {ScaleSizing::kTopLeft, {-400, -50, 212, 132}, {-100, -50, 212, 132}, 1.5},
        {ScaleSizing::kTopRight, {0, -50, 612, 132}, {0, -50, 312, 132}, 1.5},
        {ScaleSizing::kBottomLeft, {-400, 0, 212, 182}, {-100, 0, 212, 182}, 1.5},
        {ScaleSizing::kBottomRight, {0, 0, 612, 182}, {0, 0, 312, 182}, 1.5},
        // Rounding: 100 x 0.33 + 32 = 65.
        {ScaleSizing::kRight, {0, 0, 78, 132}, {0, 0, 78, 65}, 0.33},
        {ScaleSizing::kRight, {0, 0, 79, 132}, {0, 0, 79, 66}, 0.335},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.edge);
        // The proposed size without the frame's extra gives the zoom, and the zoom gives the other
        // side. For the left edge: 412 - 12 = 400, over 200 is 2, so the height becomes 100 x 2 +
        // 32 = 232. For the top left corner 600 / 200 = 3 and 150 / 100 = 1.5; the smaller one
        // makes the width 200 x 1.5 + 12 = 312, so the left edge lands on 212 - 312 = -100.
        const ScaleSizing::Result r = ScaleSizing::Apply(c.edge, c.proposed, extra, max, image, 1.0);
        EXPECT_EQ(r.rect, c.expected);
        // The zoom is compared loosely and the rectangle exactly, because the rectangle is made of
        // whole pixels. The last two cases show how close that gets: 67 / 200 = 0.335 gives 33.5 +
        // 32 = 65.5, rounded up to 66, while one pixel less in width gives 65.
        EXPECT_NEAR(r.zoom, c.zoom, 0.01);
    }
}

// With a limit of 1000 x 600 the dragged edge stops where the window reaches the limit, and the
// opposite edge stays put: from the right edge at 212 the left one gets no further than 212 - 1000
// = -788, and from the bottom at 132 the top gets no further than 132 - 600 = -468. The other
// dimension keeps its old value, and the zoom handed in, 1.25, comes back unchanged.
TEST(ScaleSizingTest, TheTrackLimitsStopAnEdgeAndKeepTheZoom) {
    const SIZE image{200, 100};
    const SIZE extra{12, 32};
    const SIZE max{1000, 600};
    ScaleSizing::Result r =
        ScaleSizing::Apply(ScaleSizing::kRight, {0, 0, 1200, 132}, extra, max, image, 1.25);
    EXPECT_EQ(r.rect, (RECT{0, 0, 1000, 132}));
    EXPECT_EQ(r.zoom, 1.25);
    r = ScaleSizing::Apply(ScaleSizing::kLeft, {-1100, 0, 212, 132}, extra, max, image, 1.25);
    EXPECT_EQ(r.rect, (RECT{-788, 0, 212, 132}));
    r = ScaleSizing::Apply(ScaleSizing::kTop, {0, -700, 212, 132}, extra, max, image, 1.25);
    EXPECT_EQ(r.rect, (RECT{0, -468, 212, 132}));
    r = ScaleSizing::Apply(ScaleSizing::kBottom, {0, 0, 212, 900}, extra, max, image, 1.25);
    EXPECT_EQ(r.rect, (RECT{0, 0, 212, 600}));

    // A window 3400 wide cannot grow higher than it is; one 2000 high cannot grow wider.
    EXPECT_EQ(ScaleSizing::MaxTrackSize(SIZE{3400, 700}), (SIZE{3400, 700}));
    EXPECT_EQ(ScaleSizing::MaxTrackSize(SIZE{900, 2000}), (SIZE{900, 2000}));
    // A window below the standard limits in both directions gets those limits. The two cases above
    // are windows already beyond them in one direction; they are held to the size they have, in
    // both directions.
    EXPECT_EQ(ScaleSizing::MaxTrackSize(SIZE{900, 700}), ScaleSizing::kMaxTrack);
}

TEST(ScaleSizingTest, AnImageWithoutSizeDividesByNothing) {
    for (const SIZE image : {SIZE{0, 100}, SIZE{200, 0}, SIZE{0, 0}}) {
        const ScaleSizing::Result r = ScaleSizing::Apply(ScaleSizing::kBottomRight, {0, 0, 300, 200},
                                                         {12, 32}, ScaleSizing::kMaxTrack, image, 1.5);
        EXPECT_EQ(r.rect, (RECT{0, 0, 300, 200}));
        EXPECT_EQ(r.zoom, 1.5);
    }
}

// The frame is 212 x 136; less the extra of 8 x 28 that leaves the view 204 x 108, which serves as
// the image size for the drag. The press at (210, 134) lies 2 pixels inside the bottom right
// corner, and the cursor then moves by (204, 50) from there.
TEST_F(ImageFrameTest, DraggingTheCornerGripSizesInScaleModeWithinTheLimits) {
    ImageChildFrame* frame = Open(RECT{10, 10, 222, 146});
    ASSERT_TRUE(frame->IsScaleMode());
    // Without a screen the view's image is its own size at the press.
    const RECT view = frame->GetViewRect();
    ASSERT_EQ((SIZE{view.Width(), view.Height()}), (SIZE{204, 108}));
    // The border on each side, and the caption: the view has no edge of its own.
    const SIZE extra = frame->GetFrameExtra();
    ASSERT_EQ(extra, (SIZE{8, 28}));
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(210, 134));
    MoveCursor(*frame, POINT{10 + 210 + 204, 10 + 134 + 50}, platform::MK_LBUTTON);
    frame->SendMessage(platform::WM_LBUTTONUP);
    const RECT r = frame->GetWindowRect();
    // About 1.98 across, 1.43 down: the smaller ratio wins.
    const double zoom = (136.0 + 50 - extra.cy) / 108;
    EXPECT_EQ(r.Height(), 186);
    // The height decides. 136 + 50 = 186, less 28 leaves 158, and 158 / 108 is about 1.463. The
    // width follows as 204 x 1.463 + 8 + 0.5, about 306.9, and the cast cuts that to 306, so the
    // half pixel makes it a rounding to the nearest.
    EXPECT_EQ(r.Width(), static_cast<int>(204 * static_cast<float>(zoom) + extra.cx + 0.5f));

    // Shrinking far stops at the smallest track size.
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                       platform::MakeLParam(r.Width() - 2, r.Height() / 2));
    // The right edge is taken at half height, where no corner is near, and pulled 500 pixels
    // beyond the left side of the frame. The proposed width would be negative, so the result shows
    // that the smallest track width holds before any zoom is worked out from it.
    MoveCursor(*frame, POINT{r.left - 500, r.top + r.Height() / 2}, platform::MK_LBUTTON);
    frame->SendMessage(platform::WM_LBUTTONUP);
    EXPECT_EQ(frame->GetWindowRect().Width(), platform::kDefaultMinTrackSize.cx);
}

// Normal mode adds a scroll bar of 16 pixels on the right and at the bottom, so 330 x 240 as the
// far corner becomes 346 x 256, and going back to scale mode takes the same 16 pixels away. The
// near corner stays at (30, 40) both ways. The view hears of each change once, which makes 2.
TEST_F(ImageFrameTest, NormalThenScaleKeepsThePlaceAndChangesTheSizeByTheScrollBars) {
    ImageChildFrame* frame = Open(RECT{30, 40, 330, 240});
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_SIZING_NORMAL);
    EXPECT_FALSE(frame->IsScaleMode());
    EXPECT_EQ(frame->GetWindowRect(), (RECT{30, 40, 346, 256}));
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_SIZING_SCALE);
    EXPECT_TRUE(frame->IsScaleMode());
    EXPECT_EQ(frame->GetWindowRect(), (RECT{30, 40, 330, 240}));
    EXPECT_EQ(dynamic_cast<RecordingImageView*>(frame->GetView())->modeChanges, 2);
}

// A made-up font in which each byte is 7 pixels wide. With it the expected cuts can be worked out
// by hand and do not depend on the fonts installed where the tests run.
int TextWidth(std::string_view text) {
    return static_cast<int>(text.size()) * 7;
}

TEST(CaptionTitleTest, TheTitleIsCutBeforeTheButton) {
    // Available width = button left - small icon - 2; "..." is 21 wide.
    struct Case {
        const char* title;
        int buttonLeft;
        const char* shown;
    } const cases[] = {
        {"Quotes", 18 + 42, "Quotes"},
        {"Quotes EUR", 18 + 49, "Quot..."},
        {"Quotes EUR", 18 + 56, "Quote..."},
        {"Quotes EUR", 18 + 21, "..."},
        {"Quotes EUR", 5, "..."},
        {"", 5, ""},
    };
    // The icon and gap take 18 pixels, so the second figure in each sum is the room for text.
    // "Quotes" needs exactly 42 and fits. "Quotes EUR" needs 70; with 49 there, 21 go to the dots
    // and the remaining 28 hold four letters, giving "Quot...". With 21 only the dots are left,
    // and they are kept even when the room is negative. An empty title stays empty and gets no
    // dots.
    for (const Case& c : cases)
        EXPECT_EQ(ShortenCaptionTitle(c.title, c.buttonLeft, TextWidth), c.shown)
            << c.title << " " << c.buttonLeft;
}

TEST(CaptionButtonTest, TheValueChoosesTheStatusColour) {
    // The pairs stand on both sides of each threshold: values below 200 give index 174, those from
    // 200 up to 299 give 175, and from 300 on it is 176, with no upper end. A threshold that is
    // off by one shows at 199, 200, 299 or 300.
    const std::pair<int, int> cases[] = {{0, 174},   {199, 174}, {200, 175},
                                         {299, 175}, {300, 176}, {5000, 176}};
    for (const auto& [value, index] : cases)
        EXPECT_EQ(clsCaptionButton::ColorIndexFor(value), index) << value;
}

// A frame as the caption manager sees it, counting repaints.
struct CountingFrame {
    // No base class ties this struct to the caption manager. The manager is a template over its
    // frame type and calls these members by name, so they have to keep the names and signatures
    // that ImageChildFrame offers to it. The calls that paint only count or store, which lets a
    // test tell one repaint from two.
    void RepaintCaption() { ++whole; }
    void RepaintCaptionRect(const RECT& r) { parts.push_back(r); }
    int GetWindowWidth() const { return width; }
    bool HasMinMaxBox() const { return true; }
    int CaptionTextWidth(std::string_view text) const { return TextWidth(text); }
    void ShowImageStatusAt(const clsCaptionButton& button) { opened.push_back(button.GetKey()); }

    int width = 400;
    int whole = 0;
    std::vector<RECT> parts;
    std::vector<uintptr_t> opened;
};

TEST(CaptionManagerTest, ARepeatedValueRepaintsOnce) {
    CountingFrame frame;
    clsCaptionManager<CountingFrame> manager(frame, "Image");
    manager.SetButton(std::make_unique<clsCaptionButton>(frame.width, true, 7, 4, 30));
    // Placing the button may already have repainted something, so the record is emptied before the
    // part that counts. After that the first 250 repaints, the second changes nothing, and the
    // value for key 8 is not for this button, whose key is 7. One repaint remains, and the value
    // is still 250.
    frame.parts.clear();
    manager.SetButtonValue(7, 250);
    manager.SetButtonValue(7, 250);
    manager.SetButtonValue(8, 300);
    EXPECT_EQ(frame.parts.size(), 1u);
    EXPECT_EQ(manager.GetButton()->GetValue(), 250);
}

TEST(CaptionManagerTest, ThePressShowsOnlyOverTheButtonAndOnlyAReleaseOnItOpens) {
    CountingFrame frame;
    clsCaptionManager<CountingFrame> manager(frame, "Image");
    // Of the arguments, 7 is the key that ends up in `opened`, 4 the gap to the caption's boxes
    // and 30 the button's width. Together with the three boxes of 18 pixels they fix the rectangle
    // that is checked below.
    manager.SetButton(std::make_unique<clsCaptionButton>(frame.width, true, 7, 4, 30));
    const RECT b = manager.GetButton()->GetRect();
    // 400 - 3 x 18 - 4 = 342 on the right, 30 wide.
    EXPECT_EQ(b, (RECT{312, 7, 342, 21}));
    const POINT on{b.left + 5, b.top + 5};
    const POINT off{b.left - 20, b.top + 5};
    ASSERT_TRUE(manager.OnLButtonDown(true, on));
    EXPECT_TRUE(manager.IsPressed());
    // Once the press has landed on the button the manager follows the mouse: off the button it no
    // longer looks pressed, back on it it does again. The release away from the button is still
    // taken by the manager, hence the true, but it opens nothing. Only the second press, released
    // on the button, records key 7.
    manager.OnMouseMove(true, true, off);
    EXPECT_FALSE(manager.IsPressed());
    manager.OnMouseMove(true, true, on);
    EXPECT_TRUE(manager.IsPressed());
    EXPECT_TRUE(manager.OnLButtonUp(true, off));
    EXPECT_TRUE(frame.opened.empty());
    ASSERT_TRUE(manager.OnLButtonDown(true, on));
    EXPECT_TRUE(manager.OnLButtonUp(true, on));
    EXPECT_EQ(frame.opened, (std::vector<uintptr_t>{7}));
}

TEST(CaptionManagerTest, RestoringRepaintsTheCaptionAndLaterSizesOnlyTheButton) {
    CountingFrame frame;
    clsCaptionManager<CountingFrame> manager(frame, "Image");
    manager.SetButton(std::make_unique<clsCaptionButton>(frame.width, true, 7, 4, 30));
    // The argument is the size type of WM_SIZE: 2 means maximised and 0 means restored. Going from
    // 2 to 0 repaints the whole caption once; another 0 after that is an ordinary change of size.
    // The counters are reset in between so that the repaint for maximising is not counted.
    manager.OnSize(2);
    frame.whole = 0;
    frame.parts.clear();
    manager.OnSize(0);
    EXPECT_EQ(frame.whole, 1);
    // Twenty pixels wider, the button moves from 312..342 to 332..362. The one part to repaint has
    // to cover both places, the old one to clear it and the new one to draw it, which is 312..362.
    frame.width = 420;
    manager.OnSize(0);
    EXPECT_EQ(frame.whole, 1);
    ASSERT_EQ(frame.parts.size(), 1u);
    EXPECT_EQ(frame.parts[0], (RECT{312, 7, 362, 21}));
}

// The same rules as in the tests with the counting frame, now through the real frame and its real
// font. Since that font's widths are not known here, the title is checked by its properties: it is
// shorter, it ends in dots, and it fits between the icon and the button. The key 99 given to the
// caption manager has to reach the view when the button is clicked.
TEST_F(ImageFrameTest, TheRealFrameShortensItsTitleAndOpensTheStatusFromItsButton) {
    ImageChildFrame* frame = Open(RECT{10, 10, 170, 110}, "A long image title that cannot fit");
    frame->CreateCaptionManager(99);
    const std::string shownTitle = frame->GetCaptionTitle();
    EXPECT_LT(shownTitle.size(), std::string("A long image title that cannot fit").size());
    EXPECT_TRUE(shownTitle.ends_with("..."));
    EXPECT_LE(frame->CaptionTextWidth(shownTitle),
              frame->GetCaptionManager()->GetButton()->GetRect().left - FrameMetrics::kSmallIcon - 2);
    const RECT b = frame->GetCaptionManager()->GetButton()->GetRect();
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                       platform::MakeLParam(b.left + 3, b.top + 3));
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(b.left + 3, b.top + 3));
    EXPECT_EQ(dynamic_cast<RecordingImageView*>(frame->GetView())->statusKeys, (std::vector<uintptr_t>{99}));
}

TEST_F(ImageFrameTest, OpeningAnotherProgramsDocumentShowsTheFailureAndMakesNoFrame) {
    // The list of frames belongs to the class and not to this fixture, so it is compared with its
    // own earlier size and not with a fixed number. The failed open has to return null, tell the
    // user, and leave no half-made frame in that list.
    const size_t before = ImageChildFrame::AllFrames().size();
    EXPECT_EQ(template_.OpenDocumentFile("/tmp/sheet.qmox"), nullptr);
    EXPECT_EQ(shown, "Failed to create object.\nMake sure the object is entered in the system registry.");
    EXPECT_EQ(ImageChildFrame::AllFrames().size(), before);
}

// The profile of this fixture does not ask for floating mode, so the template must choose the MDI
// kind of frame, and the frame then has the main frame as its parent. FloatingFrameTest covers the
// other choice, where the parent is null.
TEST_F(ImageFrameTest, AFloatingFrameIsMadeOnlyInFloatingMode) {
    ImageChildFrame* frame = template_.OpenImage(frame_, RECT{0, 0, 200, 100}, "MDI");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<MDIChildFrame*>(frame), nullptr);
    EXPECT_EQ(frame->GetParent(), frame_);
}

TEST_F(ImageFrameTest, EditModeShowsTheDesignersBarAndLeavingItAsksToSave) {
    ImageChildFrame* frame = Open(RECT{0, 0, 300, 200});
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<RecordingImageView*>(frame->GetView());
    ASSERT_NE(view, nullptr);
    // The same command toggles the mode. The first one enters edit mode without a question; the
    // second leaves it and asks. Since the handler answers IDOK, which does not count as a yes,
    // the view gets the change of mode without a save.
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
    EXPECT_TRUE(view->editMode);
    EXPECT_TRUE(frame_->IsPropertiesBarOn());
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
    EXPECT_EQ(shown, "Save UI changes?");
    EXPECT_FALSE(view->editMode);
    EXPECT_FALSE(view->saved);
    EXPECT_FALSE(frame_->IsPropertiesBarOn());
}

// Here the floating frame is made directly, past the template that would normally choose the kind.
// The frame itself has to refuse as well, returning false and leaving no window behind its handle.
TEST_F(ImageFrameTest, OutsideFloatingModeNoFloatingFrameIsMade) {
    FloatingChildFrame frame;
    EXPECT_FALSE(frame.CreateFloating(RECT{0, 0, 200, 100}, "Floating", nullptr, nullptr));
    EXPECT_FALSE(platform::Window::IsWindow(frame.GetSafeHwnd()));
}

// The minimise box, left of the maximise box, and the restore box it becomes.
POINT MinimizeBoxPoint(const ImageChildFrame& frame) {
    // Counted from the right end of the caption: the border, then the close and the maximise box,
    // then 8 pixels into the minimise box. As the frame's present width is used, the same function
    // finds the box on a caption bar too, where it restores.
    return POINT{frame.GetClientRect().right - FrameMetrics::kFrameBorder - 2 * FrameMetrics::kCaptionButton - 8,
                 FrameMetrics::kFrameBorder + 8};
}

// Press and release go to the same point, so the press itself must not move the frame. The frame
// object also has to survive the press, because the release is sent through the same reference; a
// caller that expects the click to close the frame should keep the handle and ask IsWindow
// afterwards.
void ClickAt(ImageChildFrame& frame, POINT point) {
    frame.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(point.x, point.y));
    frame.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(point.x, point.y));
}

// The frames of a program in floating mode, or not: floating ones on a desktop of a known size.
class FramesOfModeTest : public ImageFrameTest {
protected:
    explicit FramesOfModeTest(bool floating) : floating_(floating) {}
    // The desktop size and the mode are written before the base SetUp, because the application
    // reads them while it starts. The mode is written for MDI as well, as an explicit 0, so that a
    // test does not depend on what the profile held. The desktop is handed over by address, so
    // desktop_ has to stay alive until TearDown takes the pointer back.
    void SetUp() override {
        if (floating_)
            platform::SetDesktopRectForTesting(&desktop_);
        WriteProfileInt("", "FloatingMode", floating_ ? 1 : 0);
        ImageFrameTest::SetUp();
    }
    void TearDown() override {
        ImageFrameTest::TearDown();
        platform::SetDesktopRectForTesting(nullptr);
    }

    const bool floating_;
    const RECT desktop_{0, 0, 1280, 1024};
};

class FloatingFrameTest : public FramesOfModeTest {
protected:
    FloatingFrameTest() : FramesOfModeTest(true) {}
};

// A floating frame has no parent and its coordinates are those of the desktop, here 1280 x 1024.
// Dropped with its left edge at 30, it moves to 2 and its right edge to 302, while the top stays
// at 500, since no border line is within 40 pixels of the top or the bottom edge.
TEST_F(FloatingFrameTest, AFloatingFrameIsItsOwnWindowAndSnapsToTheScreenBorder) {
    ImageChildFrame* frame = template_.OpenImage(frame_, RECT{100, 100, 400, 300}, "Floating");
    ASSERT_NE(dynamic_cast<FloatingChildFrame*>(frame), nullptr);
    EXPECT_EQ(frame->GetParent(), nullptr);
    EXPECT_EQ(frame->GetWindowRect(), (RECT{100, 100, 400, 300}));
    // 28 pixels from the screen's border line (2 pixels in): pulled onto it.
    DragCaption(*frame, POINT{50, 10}, POINT{30 + 50, 500 + 10});
    EXPECT_EQ(frame->GetWindowRect(), (RECT{2, 500, 302, 700}));
}

TEST_F(FloatingFrameTest, AMaximisedFrameIsNeitherMovedNorSizedUntilRestored) {
    ImageChildFrame* frame = template_.OpenImage(frame_, RECT{100, 100, 400, 300}, "Floating");
    ASSERT_NE(frame, nullptr);
    platform::ShowMaximized(*frame);
    ASSERT_TRUE(frame->IsZoomed());
    DragCaption(*frame, POINT{50, 10}, POINT{600, 500});
    // The system's own message for a press on the bottom right border, followed by a move and a
    // release, tries to size the frame. Neither this nor the drag before may change a zoomed
    // frame, and the rectangle it will be restored to has to survive both attempts untouched.
    frame->SendMessage(platform::WM_NCLBUTTONDOWN, platform::HTBOTTOMRIGHT, platform::MakeLParam(1000, 900));
    MoveCursor(*frame, POINT{900, 800}, platform::MK_LBUTTON);
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(900, 800));
    EXPECT_TRUE(frame->IsZoomed());
    EXPECT_EQ(frame->GetNormalWindowRect(), (RECT{100, 100, 400, 300}));
    frame->ShowRestored();
    EXPECT_EQ(frame->GetWindowRect(), (RECT{100, 100, 400, 300}));
    // The drag is repeated after the restore to show that it was the zoomed state that held the
    // frame. The cursor ends at (250, 410), less the grab point of (50, 10) that is a top left
    // corner of (200, 400).
    DragCaption(*frame, POINT{50, 10}, POINT{250, 410});
    EXPECT_EQ(frame->GetWindowRect(), (RECT{200, 400, 500, 600}));
}

TEST_F(FloatingFrameTest, TheMinimiseBoxOfAFloatingFrameMinimisesItsWindow) {
    ImageChildFrame* frame = template_.OpenImage(frame_, RECT{100, 100, 400, 300}, "Floating");
    ASSERT_NE(dynamic_cast<FloatingChildFrame*>(frame), nullptr);
    ClickAt(*frame, MinimizeBoxPoint(*frame));
    EXPECT_TRUE(frame->IsIconic());
    // The view of a floating frame stays visible when the frame is minimised, because the window
    // system hides the whole window. Inside the main frame it is different: there the frame
    // shrinks to its caption bar and hides the view itself.
    EXPECT_TRUE(frame->GetView()->IsWindowVisible());
    frame->ShowRestored();
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_EQ(frame->GetWindowRect(), (RECT{100, 100, 400, 300}));
}

TEST(CascadeRectTest, ANewFrameStepsDownAndRightOfTheNewestAndWrapsAtTheAreasEdge) {
    struct Case {
        const char* what;
        RECT area;
        const RECT* newest;
        RECT expected;
    };
    const RECT area{0, 40, 800, 600};
    const RECT first{0, 40, 300, 240};
    const RECT nearRight{480, 100, 780, 300};
    const RECT nearBottom{100, 380, 400, 580};
    const RECT outside{-500, -500, -200, -300};
    const Case cases[] = {
        {"the first frame", area, nullptr, RECT{0, 40, 300, 240}},
        {"one step on", area, &first, RECT{24, 64, 324, 264}},
        {"past the right edge", area, &nearRight, RECT{0, 40, 300, 240}},
        {"past the bottom edge", area, &nearBottom, RECT{0, 40, 300, 240}},
        {"newest outside the area", area, &outside, RECT{0, 40, 300, 240}},
    };
    // A step is 24 pixels both ways. After a newest frame at 480 the next would start at 504 and
    // end at 804, past the area's 800, so it goes back to the top left corner. At 380 it is the
    // bottom that fails: 404 + 200 = 604 against 600. A newest frame outside the area is not
    // followed, and without one the first place is used.
    for (const Case& c : cases)
        EXPECT_EQ(ImageChildFrame::CascadeRect(c.area, SIZE{300, 200}, c.newest), c.expected) << c.what;
}

// These go through the template's overload that takes only a size, which leaves the place to the
// cascade. Each open steps on from the newest frame, so the three have to be opened in this order,
// with nothing opened in between, to stand at 0, 24 and 48 from the area's corner.
TEST_F(ImageFrameTest, NewScreensCascadeInTheImageArea) {
    TovrikDocTemplate images{[] { return std::make_unique<TovrikImageView>(); }};
    ImageChildFrame* first = images.OpenImage(frame_, SIZE{300, 200}, "First");
    ImageChildFrame* second = images.OpenImage(frame_, SIZE{300, 200}, "Second");
    ImageChildFrame* third = images.OpenImage(frame_, SIZE{300, 200}, "Third");
    ASSERT_TRUE(first && second && third);
    const RECT area = frame_->GetMDIClientRect();
    EXPECT_EQ(first->GetWindowRect(), (RECT{area.left, area.top, area.left + 300, area.top + 200}));
    EXPECT_EQ(second->GetWindowRect(), (RECT{area.left + 24, area.top + 24, area.left + 324, area.top + 224}));
    EXPECT_EQ(third->GetWindowRect(), (RECT{area.left + 48, area.top + 48, area.left + 348, area.top + 248}));
}

// The About box, the maker's web page and the page set-up are reached from the document menu,
// which the frame shows while an image is the active one.
// About, the web page of the settings and Qt's page set-up dialog (the paper picked in it as a
// user would), each picked from the menu.
void ExpectMenuLeadsToAboutWebPageAndPrintSetup(platform::MenuBar& menu) {
    std::vector<int> shown;
    // This list hides the string of the same name at namespace scope. The runner refers to it, so
    // it must not stay installed when the function returns; it is put back right after the About
    // check. Answering IDOK in place of the dialog lets the menu pick finish without a window.
    ModalDialog::SetRunner([&](ModalDialog& dialog) {
        shown.push_back(dialog.GetTemplateId());
        return ModalDialog::IDOK;
    });
    EXPECT_TRUE(menu.PickItem(MainFrame::ID_APP_ABOUT));
    // The messages are run while the runner is still installed. If the pick only posts its
    // command, the dialog would otherwise come up after the runner was put back and wait for a
    // user.
    platform::GuiApplication::ProcessPendingMessages();
    ModalDialog::SetRunner(&ModalDialog::RunInWindow);
    EXPECT_EQ(shown, std::vector<int>{AboutDialog::IDD});

    constexpr const char* kWebPage = "https://www.tovrik.example/";
    WriteProfileString("", MainFrame::kWebPageUrlValue, kWebPage);
    std::vector<std::string> opened;
    // The opener stands in for the desktop's web browser and only notes the address. The address
    // itself was written to the profile just before, so the check covers the way from the stored
    // setting through the menu to the opener. The empty function afterwards removes the reference
    // to the local list.
    platform::SetWebOpenerForTesting([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    EXPECT_TRUE(menu.PickItem(MainFrame::ID_WEB_PAGE));
    platform::GuiApplication::ProcessPendingMessages();
    platform::SetWebOpenerForTesting({});
    EXPECT_EQ(opened, std::vector<std::string>{kWebPage});

    // The choice of paper has to be arranged before the pick, because the page set-up is modal and
    // the pick does not come back with it still open. ChosenPaperName then tells whether the
    // dialog's result was taken over.
    platform::ChoosePaperInNextPageSetup("A5");
    EXPECT_TRUE(menu.PickItem(MainFrame::ID_FILE_PRINT_SETUP));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(platform::ChosenPaperName(), "A5");
}

TEST_F(ImageFrameTest, TheDocumentMenuShowsWhileAnImageIsActiveAndLeadsToAboutWebPageAndPrintSetup) {
    // The menu is changed by the update of the command states, which the program does at idle
    // time. A test has no idle time of its own, so it has to call this after anything that changes
    // the active image, before it looks at the menu or at the titles.
    frame_->UpdateCommandStates();
    platform::MenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetTitles().empty());
    // The menu's row is kept without a menu: the image area and its frames stay where they are
    // when the menu comes and goes.
    const RECT area = frame_->GetMDIClientRect();
    EXPECT_EQ(area.top, platform::MenuBar::GetRowHeight());
    ImageChildFrame* stays = Open(RECT{0, area.top, 300, area.top + 200}, "Stays");
    ImageChildFrame* image = Open(RECT{40, area.top + 30, 340, area.top + 230});
    ASSERT_TRUE(stays && image);
    // One frame is opened before the menu shows and measured again afterwards. If the menu's row
    // were added and removed with the menu, this frame and the whole area would shift by the
    // height of the row each time an image became active or the last one closed.
    const RECT placed = stays->GetWindowRect();
    frame_->UpdateCommandStates();
    EXPECT_EQ(frame_->GetMenu(), &MainFrame::DocumentMenu());
    EXPECT_EQ(bar->GetTitles(), (std::vector<std::string>{"&File", "&Help"}));
    EXPECT_EQ(frame_->GetMDIClientRect(), area);
    EXPECT_EQ(stays->GetWindowRect(), placed);
    EXPECT_GT(bar->GetHeight(), 0);
    EXPECT_LE(bar->GetHeight(), area.top) << "the menu's titles fit its row";

    ExpectMenuLeadsToAboutWebPageAndPrintSetup(*bar);

    image->DestroyWindow();
    stays->DestroyWindow();
    frame_->UpdateCommandStates();
    EXPECT_EQ(frame_->GetMenu(), nullptr);
    EXPECT_TRUE(bar->GetTitles().empty());
    EXPECT_EQ(frame_->GetMDIClientRect(), area);
}

// Each round keeps the active frame's place in a record as the workspace does when the program
// quits, closes the frame, and places a new one from the record as the next start does, the
// document menu coming with the active image: the place is the same after every round.
void ExpectThePlaceSurvivesRestarts(MainFrame& main, WorkspaceManager& manager, RECT first) {
    // Three rounds and not one, because a small error adds up: if storing and placing differ by a
    // menu row, the frame slips by that much again in each round. The record carries just the left
    // and top edge here; the size is given anew when the next frame is opened.
    TovrikDocTemplate images{[] { return std::make_unique<TovrikImageView>(); }};
    KQRef_Ptr<clsWorkspaceConfiguration> workspace(new clsWorkspaceConfiguration("Last"));
    clsWorkspaceImageConfiguration* record = workspace->AddSheet()->AddImage();
    ImageChildFrame* frame = images.OpenImage(&main, first, "Last");
    ASSERT_NE(frame, nullptr);
    main.UpdateCommandStates();
    for (int round = 0; round < 3; ++round) {
        const RECT saved = frame->ToStoredPlace(frame->GetNormalWindowRect());
        record->Left = saved.left;
        record->Top = saved.top;
        frame->DestroyWindow();
        main.UpdateCommandStates();
        frame = images.OpenImage(&main, SIZE{first.Width(), first.Height()}, "Last");
        auto* view = frame ? dynamic_cast<TovrikImageView*>(frame->GetView()) : nullptr;
        ASSERT_NE(view, nullptr);
        // The new frame first stands where the cascade puts it, and this call moves it to the
        // place in the record. The index of -1 puts the window on the current tab. The command
        // states are updated before the comparison, so the menu is showing again when the place is
        // read.
        ASSERT_TRUE(manager.AddImageWindow(view, -1, record));
        main.UpdateCommandStates();
        EXPECT_EQ(frame->GetWindowRect(), first) << "round " << round;
        // The view leaves the tabs before its frame is destroyed, either at the start of the next
        // round or after the loop. The manager then holds no pointer to a view that is about to
        // go.
        manager.RemoveWindowFromTabs(view);
    }
    frame->DestroyWindow();
}

TEST_F(ImageFrameTest, AFramesPlaceSurvivesRestartsWithTheDocumentMenu) {
    const RECT area = frame_->GetMDIClientRect();
    ExpectThePlaceSurvivesRestarts(*frame_, *app_.GetWorkspaceManager(),
                                   RECT{60, area.top + 40, 360, area.top + 240});
    // At the top of the image area, where the active image's caption was pushed under the menu.
    ExpectThePlaceSurvivesRestarts(*frame_, *app_.GetWorkspaceManager(), RECT{0, area.top, 300, area.top + 200});
}

// A frame dragged or zoomed past the image area goes under the bars around it, and its caption
// stays inside the area.
TEST_F(ImageFrameTest, TheBarsStayAboveAFrameThatReachesPastTheImageArea) {
    const RECT area = frame_->GetMDIClientRect();
    ImageChildFrame* frame = Open(RECT{500, area.bottom - 150, 900, area.bottom + 100}, "EUR/USD Quotes");
    ASSERT_NE(frame, nullptr);
    frame_->UpdateCommandStates();
    platform::GuiApplication::ProcessPendingMessages();
    const RECT client = frame_->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame-frame-under-bars.png"));

    // Dragged up past the menu's row, or down past the tabs: the caption stays in the area.
    const POINT grab{60, 10};
    // The frame would go to 70 pixels above the area, the 60 of the cursor and the 10 of the grab
    // point, and is held at the area's top. The second drag aims as far below the bottom and is
    // held one caption height above it, so that the caption can still be grabbed. Only the top
    // edge is limited; the rest of the frame may reach past the area.
    DragCaption(*frame, grab, POINT{560, area.top - 60});
    EXPECT_EQ(frame->GetWindowRect().top, area.top);
    DragCaption(*frame, grab, POINT{560, area.bottom + 80});
    EXPECT_EQ(frame->GetWindowRect().top, area.bottom - FrameMetrics::kCaptionHeight);
}

TEST_F(ImageFrameTest, TheMainFrameWithItsDocumentMenuMatchesItsPicture) {
    ASSERT_NE(template_.OpenImage(frame_, SIZE{301, 151}, "EUR/USD Quotes"), nullptr);
    frame_->UpdateCommandStates();
    platform::GuiApplication::ProcessPendingMessages();
    const RECT client = frame_->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame-document-menu.png"));
}

TEST_F(ImageFrameTest, TheMaximiseBoxWorksOnlyWhenTheSettingsAllowMaximisedImages) {
    ImageChildFrame* frame = Open(RECT{40, 30, 340, 230}, "Rates");
    ASSERT_NE(frame, nullptr);
    const RECT client = frame->GetClientRect();
    // The box left of the close box.
    const POINT box{client.right - FrameMetrics::kFrameBorder - FrameMetrics::kCaptionButton - 8,
                    FrameMetrics::kFrameBorder + 8};
    // The hit test names the box whether or not it is enabled. It is the click that makes the
    // difference: with the setting off it leaves the frame at its place, so a caller must not take
    // this hit code to mean that maximising is allowed.
    EXPECT_EQ(frame->HitTest(box), ImageChildFrame::kHitMaximize);
    auto click = [&] {
        frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(box.x, box.y));
        frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(box.x, box.y));
    };
    // The bitmap is as wide as the frame but only 30 pixels high, so the comparison covers the
    // caption and its boxes and does not depend on what the view paints below. The width is read
    // at the call, because the frame may have changed size since.
    auto picture = [&](const char* name) {
        const RECT r = frame->GetClientRect();
        auto painted = platform::Bitmap::CreateCompatible(r.Width(), 30);
        EXPECT_TRUE(frame->PrintWindow(*painted));
        return testing::MatchesReferencePicture(*painted, name);
    };
    ASSERT_FALSE(app_.GetWorkspaceManager()->GetSettings().MaxOnViews);
    EXPECT_FALSE(frame->IsMaximizeBoxEnabled());
    EXPECT_TRUE(picture("gui/frame-caption-maximise-off.png"));
    click();
    EXPECT_EQ(frame->GetWindowRect(), (RECT{40, 30, 340, 230}));

    // The settings are copied, changed in one field and saved as a whole, so the other settings
    // keep their values. The frame asks the workspace manager for the setting when it needs it,
    // which is why the box of the frame already open becomes enabled at once and a repaint is
    // enough to show it.
    WorkstationSettings settings;
    settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
    settings.MaxOnViews = true;
    app_.GetWorkspaceManager()->SaveSettings(settings);
    EXPECT_TRUE(frame->IsMaximizeBoxEnabled());
    frame->Invalidate();
    EXPECT_TRUE(picture("gui/frame-caption-maximise-on.png"));
    click();
    EXPECT_EQ(frame->GetWindowRect(), frame->GetArea());
    const RECT maximised = frame->GetWindowRect();
    // The box has moved with the frame's right edge, so its point is worked out again from the
    // maximised width. The second click has to bring back the rectangle from before, which shows
    // that maximising did not overwrite it.
    const POINT again{maximised.Width() - FrameMetrics::kFrameBorder - FrameMetrics::kCaptionButton - 8,
                      FrameMetrics::kFrameBorder + 8};
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(again.x, again.y));
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(again.x, again.y));
    EXPECT_EQ(frame->GetWindowRect(), (RECT{40, 30, 340, 230}));
}

// Maximized: filling its area, as its box leaves it; Zoomed: maximised by the window system, as
// a zoom preset leaves a floating frame.
enum class FrameShows { Normal, Minimized, Maximized, Zoomed };

// One way through the caption's menu: the mode and setting it runs in, the state the frame is
// brought to first, the entries that must be enabled then, the one that is picked, and the state
// it leads to. The entries that follow these three are the same in all cases and are added by the
// test.
struct SystemMenuCase {
    const char* name;
    bool floating;
    bool maxOnViews;
    FrameShows before;
    // Which of "&Restore", "Mi&nimize" and "Ma&ximize" the menu offers enabled.
    std::vector<std::string> enabled;
    const char* pick;
    FrameShows after;
};

// The parameter is needed as early as the base's constructor, which decides between floating and
// MDI. That works because GoogleTest sets the parameter before it builds the fixture, and GetParam
// does not use the object that is still under construction.
class SystemMenuTest : public FramesOfModeTest, public ::testing::WithParamInterface<SystemMenuCase> {
protected:
    SystemMenuTest() : FramesOfModeTest(GetParam().floating) {}
};

// The caption's menu holds the caption's boxes, enabled where they would change the screen, and
// the entry picked does what its box does.
TEST_P(SystemMenuTest, OffersTheCaptionsBoxesAndDoesWhatTheyDo) {
    const SystemMenuCase& c = GetParam();
    WorkstationSettings settings;
    settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
    settings.MaxOnViews = c.maxOnViews;
    app_.GetWorkspaceManager()->SaveSettings(settings);
    const RECT normal{100, 80, 400, 280};
    ImageChildFrame* frame = template_.OpenImage(frame_, normal, "Rates");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(dynamic_cast<FloatingChildFrame*>(frame) != nullptr, c.floating);
    // The order of the questions matters. A frame zoomed by the window system may have the same
    // rectangle as its area, so IsZoomed has to be asked before the comparison; otherwise Zoomed
    // and Maximized could not be told apart. What remains after the three questions is a normal
    // frame.
    const auto shows = [&] {
        if (frame->IsIconic())
            return FrameShows::Minimized;
        if (frame->IsZoomed())
            return FrameShows::Zoomed;
        return frame->GetWindowRect() == frame->GetArea() ? FrameShows::Maximized : FrameShows::Normal;
    };
    if (c.before == FrameShows::Minimized)
        ClickAt(*frame, MinimizeBoxPoint(*frame));
    // The maximise box is the right neighbour of the minimise box, hence one button width added to
    // the same point. This click works only in the cases that have maxOnViews set; the check after
    // the three steps stops a case whose starting state was not reached.
    if (c.before == FrameShows::Maximized)
        ClickAt(*frame, POINT{MinimizeBoxPoint(*frame).x + FrameMetrics::kCaptionButton, MinimizeBoxPoint(*frame).y});
    if (c.before == FrameShows::Zoomed)
        platform::ShowMaximized(*frame);
    ASSERT_EQ(shows(), c.before);

    // A right click near the left end of the caption, well away from the boxes, opens the menu. It
    // stays open while its texts are read and closes with the pick, so the two lists have to be
    // compared first.
    frame->SendMessage(platform::WM_RBUTTONUP, 0,
                       platform::MakeLParam(FrameMetrics::kFrameBorder + 10, FrameMetrics::kFrameBorder + 8));
    const std::vector<std::string> tail{"", "Sizin&g", "", "&Close"};
    std::vector<std::string> all{"&Restore", "Mi&nimize", "Ma&ximize"};
    all.insert(all.end(), tail.begin(), tail.end());
    EXPECT_EQ(platform::OpenPopupMenuTexts(), all);
    // The menu is read twice, first with all its entries and then with the enabled ones only. The
    // separators, which show as empty strings, and the two entries for sizing and closing appear
    // in both lists, so the same tail is added to both.
    std::vector<std::string> enabled = c.enabled;
    enabled.insert(enabled.end(), tail.begin(), tail.end());
    EXPECT_EQ(platform::OpenPopupMenuTexts(true), enabled);
    ASSERT_TRUE(platform::PickOpenPopupMenuItem(c.pick));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(shows(), c.after);
    if (c.after == FrameShows::Normal) {
        EXPECT_EQ(frame->GetWindowRect(), normal);
    }
    // A minimised MDI frame hides its view and a minimised floating frame does not, which is what
    // the expression says. In every other state the view has to be visible again, also after a
    // restore from the bar.
    EXPECT_EQ(frame->GetView()->IsWindowVisible(), c.floating || c.after != FrameShows::Minimized);
}

// The enabled entries follow a simple pattern: the entry for the state the frame is already in is
// missing, and Maximize is offered only where maxOnViews is set. So a bar offers Restore, and
// Maximize as well if that is allowed, while a maximised frame offers Restore and Minimize. Zoomed
// occurs only with floating, as it is the window system that zooms.
INSTANTIATE_TEST_SUITE_P(
    Frames, SystemMenuTest,
    ::testing::Values(
        SystemMenuCase{"mdi-minimise", false, false, FrameShows::Normal, {"Mi&nimize"}, "Mi&nimize",
                       FrameShows::Minimized},
        SystemMenuCase{"mdi-maximise", false, true, FrameShows::Normal, {"Mi&nimize", "Ma&ximize"}, "Ma&ximize",
                       FrameShows::Maximized},
        SystemMenuCase{"mdi-maximised-restore", false, true, FrameShows::Maximized, {"&Restore", "Mi&nimize"},
                       "&Restore", FrameShows::Normal},
        SystemMenuCase{"mdi-maximised-minimise", false, true, FrameShows::Maximized, {"&Restore", "Mi&nimize"},
                       "Mi&nimize", FrameShows::Minimized},
        SystemMenuCase{"mdi-bar-restore", false, false, FrameShows::Minimized, {"&Restore"}, "&Restore",
                       FrameShows::Normal},
        SystemMenuCase{"mdi-bar-maximise", false, true, FrameShows::Minimized, {"&Restore", "Ma&ximize"},
                       "Ma&ximize", FrameShows::Maximized},
        SystemMenuCase{"floating-minimise", true, false, FrameShows::Normal, {"Mi&nimize"}, "Mi&nimize",
                       FrameShows::Minimized},
        SystemMenuCase{"floating-maximise", true, true, FrameShows::Normal, {"Mi&nimize", "Ma&ximize"},
                       "Ma&ximize", FrameShows::Maximized},
        SystemMenuCase{"floating-maximised-restore", true, true, FrameShows::Maximized, {"&Restore", "Mi&nimize"},
                       "&Restore", FrameShows::Normal},
        SystemMenuCase{"floating-zoomed-restore", true, true, FrameShows::Zoomed, {"&Restore", "Mi&nimize"},
                       "&Restore", FrameShows::Normal}),
    [](const ::testing::TestParamInfo<SystemMenuCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterised
        // case, so the hyphens are taken out. The names have to stay different from one another
        // without them.
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

// A minimised screen is its caption bar along the bottom of the image area, the first free place
// from the left; its restore box brings it back where it was.
TEST_F(ImageFrameTest, TheMinimiseBoxLeavesTheCaptionBarAtTheBottomOfTheAreaAndItsRestoreBoxBringsItBack) {
    ImageChildFrame* rates = Open(RECT{40, 30, 340, 230}, "Rates");
    ImageChildFrame* quotes = Open(RECT{200, 150, 500, 350}, "EUR/USD Quotes");
    ASSERT_TRUE(rates && quotes);
    const RECT area = frame_->GetMDIClientRect();
    // With a caption of 20 and a border of 4 on each side the bar is 28 high. It lies against the
    // bottom of the area, and the rectangle to come back to is kept apart from it, which the check
    // of the normal rectangle shows while the bar is down.
    const int barHeight = FrameMetrics::kCaptionHeight + 2 * FrameMetrics::kFrameBorder;
    ClickAt(*rates, MinimizeBoxPoint(*rates));
    EXPECT_TRUE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect(),
              (RECT{area.left, area.bottom - barHeight, area.left + FrameMetrics::kMinimizedWidth, area.bottom}));
    EXPECT_EQ(rates->GetNormalWindowRect(), (RECT{40, 30, 340, 230}));
    EXPECT_FALSE(rates->GetView()->IsWindowVisible());
    ClickAt(*quotes, MinimizeBoxPoint(*quotes));
    EXPECT_EQ(quotes->GetWindowRect().left, area.left + FrameMetrics::kMinimizedWidth);
    // The same helper that found the minimise box now hits the restore box, since it measures from
    // the right end of whatever the frame shows. The second bar had taken the place next to the
    // first; its going back leaves the first one where it is.
    ClickAt(*quotes, MinimizeBoxPoint(*quotes));
    EXPECT_FALSE(quotes->IsIconic());
    EXPECT_EQ(quotes->GetWindowRect(), (RECT{200, 150, 500, 350}));
    EXPECT_TRUE(quotes->GetView()->IsWindowVisible());
    platform::GuiApplication::ProcessPendingMessages();
    const RECT client = frame_->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame-minimised-image.png"));

    ClickAt(*rates, MinimizeBoxPoint(*rates));
    EXPECT_FALSE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect(), (RECT{40, 30, 340, 230}));
    EXPECT_TRUE(rates->GetView()->IsWindowVisible());
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame-minimised-image-restored.png"));
}

// A caption bar's place in the image area: its column from the left, its row from the bottom.
struct BarPlace {
    // Row 0 is the bottom one and the rows count upwards, the way the bars fill the area, so a
    // place keeps its meaning when the area changes its height.
    int column;
    int row;
};

// The rectangle is built up from the bottom edge. With bars 28 high, row 0 reaches from 28 above
// the bottom to the bottom itself, and row 1 from 56 to 28 above it. The columns count from the
// area's left edge in steps of one bar's width.
RECT BarRect(const RECT& area, BarPlace place) {
    const int barHeight = FrameMetrics::kCaptionHeight + 2 * FrameMetrics::kFrameBorder;
    const int left = area.left + place.column * FrameMetrics::kMinimizedWidth;
    const int top = area.bottom - (place.row + 1) * barHeight;
    return RECT{left, top, left + FrameMetrics::kMinimizedWidth, top + barHeight};
}

// The caption bars keep to the bottom of the image area as the area changes size, each in its
// place along it; a bar that no longer fits takes the first free place, and goes back to its
// place when the area has room for it again. Steps one after another.
TEST_F(ImageFrameTest, TheCaptionBarsKeepToTheBottomOfTheImageAreaAsItChangesSize) {
    struct Step {
        const char* what;
        int width;
        int height;
        BarPlace places[3];
    };
    const Step steps[] = {
        {"smaller", 600, 300, {{0, 0}, {1, 0}, {2, 0}}},
        {"larger", 800, 480, {{0, 0}, {1, 0}, {2, 0}}},
        {"narrower than the row", 400, 300, {{0, 0}, {1, 0}, {0, 1}}},
        {"back to its size", 700, 500, {{0, 0}, {1, 0}, {2, 0}}},
        {"too small for two bars", 150, 50, {{0, 0}, {0, 1}, {0, 1}}},
        {"large again", 700, 500, {{0, 0}, {1, 0}, {2, 0}}},
    };
    // The order in this array is the order in which the frames are minimised, and with it their
    // places: the first gets column 0, the second column 1, the third column 2. Those are the
    // places they must return to whenever there is room.
    ImageChildFrame* frames[] = {Open(RECT{40, 30, 340, 230}, "Rates"), Open(RECT{60, 50, 360, 250}, "Quotes"),
                                 Open(RECT{80, 70, 380, 270}, "Deals")};
    for (ImageChildFrame* frame : frames) {
        ASSERT_NE(frame, nullptr);
        frame->ShowMinimized();
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The helper uses ASSERT, which on its own would only end the helper. The wrapper ends the
        // test as well, since the places below mean nothing in an area of another size. The area
        // is read again after each change for the same reason.
        ASSERT_NO_FATAL_FAILURE(SizeImageArea(step.width, step.height));
        const RECT area = frame_->GetMDIClientRect();
        for (size_t i = 0; i < std::size(frames); ++i) {
            // In an area 400 wide only two bars fit side by side, so the third goes to the row
            // above and comes back to column 2 at 700. At 150 x 50 there is room for one column
            // and not quite for two rows of 28; the second and the third bar then share the place
            // above the first, and still each finds its own place again afterwards.
            EXPECT_EQ(frames[i]->GetWindowRect(), BarRect(area, step.places[i])) << frames[i]->GetCaptionTitle();
            EXPECT_TRUE(frames[i]->IsIconic());
        }
    }
}

// Bars that a narrow area put in rows above the bottom one go back along the bottom, in their
// order, as room comes back; a bar the user moves from where the area put it stays where the
// user put it, at its distance from the bottom. Steps one after another.
TEST_F(ImageFrameTest, CaptionBarsANarrowAreaMovedUpGoBackAlongTheBottomWhenRoomComesBack) {
    struct Step {
        const char* what;
        int width;
        BarPlace places[6];
    };
    const Step steps[] = {
        {"narrow: rows of two", 400, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {"wide: back along the bottom", 1000, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"room for four", 700, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}},
        {"narrow again", 400, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {"wide again", 1000, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
    };
    const char* titles[] = {"A", "B", "C", "D", "E", "F"};
    std::vector<ImageChildFrame*> frames;
    ASSERT_NO_FATAL_FAILURE(SizeImageArea(1000, 500));
    for (const char* title : titles) {
        frames.push_back(Open(RECT{40, 30, 340, 230}, title));
        ASSERT_NE(frames.back(), nullptr);
        frames.back()->ShowMinimized();
    }
    // The area is read at each call, so one table entry gives the right rectangle for whatever
    // size the area has just then. A copy taken at the start would still have the first size.
    const auto placeOf = [&](BarPlace place) { return BarRect(frame_->GetMDIClientRect(), place); };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(SizeImageArea(step.width, 500));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i]->GetWindowRect(), placeOf(step.places[i])) << titles[i];
    }

    // In the narrow area the last bar has been moved up by the area itself. The move to column 1,
    // row 5 is then the user's own, and it changes what the bar belongs to: made wide again, the
    // area takes E back to column 4 at the bottom, while F stays in row 5 and does not return to
    // column 5.
    ASSERT_NO_FATAL_FAILURE(SizeImageArea(400, 500));
    const RECT moved = placeOf(BarPlace{1, 5});
    frames[5]->MoveWindow(moved);
    ASSERT_NO_FATAL_FAILURE(SizeImageArea(1000, 500));
    EXPECT_EQ(frames[4]->GetWindowRect(), placeOf(BarPlace{4, 0}));
    EXPECT_EQ(frames[5]->GetWindowRect(), placeOf(BarPlace{1, 5}));
}

// Tiling leaves a minimised screen where it is; a double click on its caption, or its maximise
// box, brings it back, and its close box closes it.
TEST_F(ImageFrameTest, AMinimisedScreenStaysOutOfTheTilingAndComesBackByADoubleClickOrItsMaximiseBox) {
    // Quotes is 301 x 201, so the tiler puts it at the first place as if Rates were not there. The
    // bar's rectangle is taken before the command and compared after it, which shows that the bar
    // was neither counted nor moved.
    ImageChildFrame* rates = Open(RECT{40, 30, 340, 230}, "Rates");
    ImageChildFrame* quotes = Open(RECT{200, 150, 501, 351}, "Quotes");
    ASSERT_TRUE(rates && quotes);
    rates->ShowMinimized();
    const RECT bar = rates->GetWindowRect();
    PutWindowOnCurrentTab();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TILE_IMAGES);
    const int top = frame_->GetMDIClientRect().top;
    EXPECT_EQ(quotes->GetWindowRect(), (RECT{-1, top - 1, 300, top + 200}));
    EXPECT_EQ(rates->GetWindowRect(), bar);
    EXPECT_TRUE(rates->IsIconic());
    // A bar has no edges to size it by.
    EXPECT_EQ(rates->HitTest(POINT{1, 1}), ImageChildFrame::kHitCaption);

    // A rectangle of the bar's size moves the bar; any other is where the screen goes back to.
    rates->MoveWindow(RECT{300, bar.top, 300 + FrameMetrics::kMinimizedWidth, bar.bottom});
    EXPECT_EQ(rates->GetWindowRect(), (RECT{300, bar.top, 300 + FrameMetrics::kMinimizedWidth, bar.bottom}));
    // This rectangle is 300 x 200 and not the size of a bar, so the frame stays minimised and the
    // bar stays at 300. What changes is the place it will come back to, and the double click below
    // brings it to exactly this rectangle and not to the one it was opened with.
    rates->MoveWindow(RECT{50, 40, 350, 240});
    EXPECT_TRUE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect().left, 300);

    rates->SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, platform::MakeLParam(40, 12));
    EXPECT_FALSE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect(), (RECT{50, 40, 350, 240}));

    WorkstationSettings settings;
    settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
    settings.MaxOnViews = true;
    app_.GetWorkspaceManager()->SaveSettings(settings);
    // From the bar straight to maximised: the frame has to skip its normal size and still remember
    // it. The click on the same box in the maximised state, at a point worked out from the new
    // width, then leads back to (50, 40, 350, 240) and not to the bar.
    rates->ShowMinimized();
    const POINT maximizeBox{FrameMetrics::kMinimizedWidth - FrameMetrics::kFrameBorder - FrameMetrics::kCaptionButton - 8,
                            FrameMetrics::kFrameBorder + 8};
    ASSERT_EQ(rates->HitTest(maximizeBox), ImageChildFrame::kHitMaximize);
    ClickAt(*rates, maximizeBox);
    EXPECT_FALSE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect(), rates->GetArea());
    EXPECT_TRUE(rates->GetView()->IsWindowVisible());
    const RECT full = rates->GetWindowRect();
    ClickAt(*rates, POINT{full.Width() - FrameMetrics::kFrameBorder - FrameMetrics::kCaptionButton - 8,
                          FrameMetrics::kFrameBorder + 8});
    EXPECT_EQ(rates->GetWindowRect(), (RECT{50, 40, 350, 240}));

    // The sizing commands size the screen, which comes back for them.
    rates->ShowMinimized();
    // The command first restores the screen and then sizes it, so the result is its normal
    // rectangle with one scroll bar added on the right and at the bottom. Applied to the bar
    // itself, it would have changed the bar's rectangle instead.
    rates->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_SIZING_NORMAL);
    EXPECT_FALSE(rates->IsIconic());
    EXPECT_EQ(rates->GetWindowRect(), (RECT{50, 40, 350 + FrameMetrics::kScrollBar, 240 + FrameMetrics::kScrollBar}));
    rates->ShowMinimized();
    rates->SendMessage(platform::WM_COMMAND, ImageChildFrame::SC_RESTORE);
    EXPECT_FALSE(rates->IsIconic());

    rates->ShowMinimized();
    const platform::HWND closed = rates->GetSafeHwnd();
    ClickAt(*rates, POINT{FrameMetrics::kMinimizedWidth - FrameMetrics::kFrameBorder - 8, FrameMetrics::kFrameBorder + 8});
    EXPECT_FALSE(platform::Window::IsWindow(closed));
}

// Floating mode with image views that print and mail.
class FloatingImagesTest : public FloatingFrameTest {
protected:
    // A failure shows up here with the title of the screen, but the function still returns null,
    // so the tests check the pointer again before they use it. The size is 300 x 200, and the
    // place is left to the cascade.
    TovrikImageView* OpenView(const char* title) {
        ImageChildFrame* frame = images_.OpenImage(frame_, SIZE{300, 200}, title);
        auto* view = frame ? dynamic_cast<TovrikImageView*>(frame->GetView()) : nullptr;
        EXPECT_NE(view, nullptr) << title;
        return view;
    }
    int ToolBarBottom() const { return frame_->GetToolBarFrame()->GetWindowRect().bottom; }
    // A screen with fields, on the current workspace tab.
    ImageChildFrame* OpenScreenOnTab(const char* title) {
        // The field list is given in before the view goes on the tab, with a root field of 200 x
        // 100. That is the image's size, which the zoom commands need: with no fields there would
        // be nothing to zoom or to fit the frame to.
        TovrikImageView* opened = OpenView(title);
        if (!opened)
            return nullptr;
        opened->SetDisplayFieldList(std::make_unique<FieldList>(42), nullptr);
        opened->GetDisplayFieldList()->GetRootField().SetRect(0, 0, 200, 100);
        app_.GetWorkspaceManager()->AddImageWindow(opened, -1, nullptr);
        return dynamic_cast<ImageChildFrame*>(opened->GetFrameWindow());
    }

    TovrikDocTemplate images_{[] { return std::make_unique<TovrikImageView>(); }};
};

TEST_F(FloatingImagesTest, PrintAndSendOfferTheFloatingScreens) {
    ASSERT_TRUE(frame_->IsFloating());
    TovrikImageView* quotes = OpenView("Quotes");
    TovrikImageView* deals = OpenView("Deals");
    ASSERT_TRUE(quotes && deals);
    EXPECT_EQ(CurrentImageViews(*frame_), (std::vector<BaseImageView*>{quotes, deals}));
    app_.GetWorkspaceManager()->AddImageWindow(quotes, -1, nullptr);
    app_.GetWorkspaceManager()->AddImageWindow(deals, -1, nullptr);
    size_t offered = 0;
    // The script runs for the modal windows that come up while it is installed. It counts the
    // screens the dialog offers and cancels it at once, so that the command sent below can return.
    // It refers to a local and is taken out right after the command.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* dialog = dynamic_cast<PrintDialog*>(&window)) {
            offered = dialog->GetJobCopy().views.GetItems().size();
            dialog->EndDialog(platform::IDCANCEL);
        }
    });
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_PRINT);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(offered, 2u);
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(quotes);
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(deals);
}

// Records the screens a shortcut key asks for.
class ShortcutScreenRecorder final : public BaseViewManager {
public:
    ShortcutScreenRecorder() : BaseViewManager(BaseApp::kDefaultServer) {}
    // Notes the screen and the version in one string and reports success without opening anything.
    // Screen 4711 in version 3 is noted as "4711 V3". The other arguments are not looked at, so a
    // test with this recorder says nothing about them.
    bool OpenStockImage(int screenId, int version, int, int, bool, const char*, const std::string&) override {
        opened.push_back(std::to_string(screenId) + " V" + std::to_string(version));
        return true;
    }
    std::vector<std::string> opened;
};

// Each screen is a window of its own in floating mode: with one of them active, the program's keys
// (Ctrl+P prints) and the user's own shortcuts work as in the toolbar window.
TEST_F(FloatingImagesTest, TheProgramsKeysWorkInAnActiveFloatingScreen) {
    TovrikImageView* quotes = OpenView("Quotes");
    ASSERT_NE(quotes, nullptr);
    platform::Window* window = quotes->GetFrameWindow();
    ASSERT_NE(window, nullptr);
    app_.GetWorkspaceManager()->AddImageWindow(quotes, -1, nullptr);
    platform::BringWindowToTop(*window);
    // Activation is up to the window system and need not be finished when BringWindowToTop
    // returns. The messages are run until the window is reported as active; without the wait the
    // key could arrive while another window still has the focus.
    ASSERT_TRUE(SpinUntil(
        [&] {
            platform::GuiApplication::ProcessPendingMessages();
            return platform::IsActiveWindow(*window);
        },
        "the floating screen to become the active window"));

    int printDialogs = 0;
    platform::ModalLoop::SetScript([&](platform::Window& shown) {
        if (auto* dialog = dynamic_cast<PrintDialog*>(&shown)) {
            ++printDialogs;
            dialog->EndDialog(platform::IDCANCEL);
        }
    });
    platform::ScriptedInput::PressKeyCombination(*quotes, 'P', platform::ScriptedInput::kControl);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(printDialogs, 1);

    ShortcutScreenRecorder recorder;
    // The recorder lives on this function's stack and the manager's place in the application takes
    // a plain pointer, so the former one is kept and put back before the end. The shortcut map is
    // shared too and is saved as a copy. VK_F1 + 4 is the key F5, which the map connects with
    // screen 4711, version 3.
    BaseViewManager* kept = app_.GetViewManager(BaseApp::kDefaultServer);
    app_.SetViewManager(&recorder, BaseApp::kDefaultServer);
    const ShortcutMap keptMap = GetShortcutMap();
    GetShortcutMap() = {{"F5", {4711, 3}}};
    platform::ScriptedInput::PressKeyCombination(*quotes, platform::VK_F1 + 4, 0);
    GetShortcutMap() = keptMap;
    app_.SetViewManager(kept, BaseApp::kDefaultServer);
    EXPECT_EQ(recorder.opened, std::vector<std::string>{"4711 V3"});
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(quotes);
}

// The top that counts here is the bottom edge of the toolbar window, read once both are placed. A
// stored top of 0 means directly below that window and a stored 300 means 300 further down, so
// both records lead to places the toolbar does not cover. The records give no size, and the frames
// keep their 300 x 200.
TEST_F(FloatingImagesTest, NewAndRestoredScreensStayBelowTheToolbarWindow) {
    ASSERT_NE(frame_->GetToolBarFrame(), nullptr);
    const int top = ToolBarBottom();
    ASSERT_GT(top, desktop_.top);
    TovrikImageView* first = OpenView("First");
    TovrikImageView* second = OpenView("Second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetFrameWindow()->GetWindowRect(), (RECT{0, top, 300, top + 200}));
    EXPECT_EQ(second->GetFrameWindow()->GetWindowRect(), (RECT{24, top + 24, 324, top + 224}));
    // A workspace stored with the screen at the top of the screen brings it back below the toolbar.
    KQRef_Ptr<clsWorkspaceConfiguration> workspace(new clsWorkspaceConfiguration("Desk"));
    clsWorkspaceSheetConfiguration* sheet = workspace->AddSheet();
    clsWorkspaceImageConfiguration* high = sheet->AddImage();
    high->Left = 200;
    high->Top = 0;
    ASSERT_TRUE(app_.GetWorkspaceManager()->AddImageWindow(first, -1, high));
    EXPECT_EQ(first->GetFrameWindow()->GetWindowRect(), (RECT{200, top, 500, top + 200}));
    // A stored place counts from the top of the area below the toolbar window.
    clsWorkspaceImageConfiguration* low = sheet->AddImage();
    low->Left = 200;
    low->Top = 300;
    ASSERT_TRUE(app_.GetWorkspaceManager()->AddImageWindow(second, -1, low));
    EXPECT_EQ(second->GetFrameWindow()->GetWindowRect(), (RECT{200, top + 300, 500, top + 500}));
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(first);
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(second);
}

TEST_F(FloatingImagesTest, AFramesPlaceSurvivesRestarts) {
    const int top = ToolBarBottom();
    // The first place lies freely on the desktop, the second touches the toolbar window. The
    // second is the one that would show a place being pushed down on the way in but stored without
    // that shift: it would drop further with every round.
    ExpectThePlaceSurvivesRestarts(*frame_, *app_.GetWorkspaceManager(), RECT{60, top + 40, 360, top + 240});
    ExpectThePlaceSurvivesRestarts(*frame_, *app_.GetWorkspaceManager(), RECT{0, top, 300, top + 200});
}

// A screen of the workspace places its frame from its own record too, at once and again at its
// first update: there as well it stays below the toolbar window.
TEST_F(FloatingImagesTest, AScreenPlacedByItsOwnRecordStaysBelowTheToolbarWindow) {
    const int top = ToolBarBottom();
    TovrikImageView* view = OpenView("First");
    ASSERT_NE(view, nullptr);
    KQRef_Ptr<clsWorkspaceConfiguration> workspace(new clsWorkspaceConfiguration("Desk"));
    clsWorkspaceImageConfiguration* image = workspace->AddSheet()->AddImage();
    image->Left = 100;
    image->Top = 0;
    image->Width = 320;
    image->Height = 210;
    // Unlike the records in the neighbouring tests this one goes to the view directly and carries
    // a size. The top of 0 counts from below the toolbar window, and 320 x 210 replaces the 300 x
    // 200 the frame was opened with.
    view->ApplyImageConfiguration(*image);
    EXPECT_EQ(view->GetFrameWindow()->GetWindowRect(), (RECT{100, top, 420, top + 210}));
    app_.GetWorkspaceManager()->RemoveWindowFromTabs(view);
}

// Sessions of the program, each in its mode, on one settings profile: a screen of a server image is
// placed from the workspace record of the session before and captured into the record again as the
// quit does.
class PlaceAcrossModesTest : public ::testing::Test {
protected:
    // The active images get one row, for screen 42 in version 1, with the same global id that the
    // view is given later in Run. The row is filled column by column and finished by EndInsertRow.
    // used_ is declared before active_, which refers to it, and so outlives it.
    void SetUp() override {
        platform::SetClock(&SharedClock());
        platform::SetDesktopRectForTesting(&desktop_);
        GuidString guid;
        guid.SetFromString("22222222-0000-0000-0000-000000000001");
        image_ = guid;
        active_.SetUsedImages(&used_);
        const int row = active_.InsertRows(-1, 1);
        active_.UpdateInt(42, row, active_.ScreenIdColumn());
        active_.UpdateInt(1, row, active_.VersionColumn());
        active_.UpdateString(image_.GetText(), row, active_.GlobalIdColumn());
        active_.EndInsertRow(row);
    }
    void TearDown() override {
        platform::SetDesktopRectForTesting(nullptr);
        platform::SetClock(nullptr);
    }

    // Plain rectangles, copied out while the session is alive, because the application and its
    // windows are gone when Run returns. toolBarWindow stays empty for an MDI session, where the
    // toolbar has no window of its own.
    struct Session {
        RECT frame;
        RECT area;
        RECT toolBarWindow;
    };
    // Opens the screen; with a record it takes its place from it, else it stands at `first` (image
    // area coordinates). The captured record replaces the given one.
    Session Run(bool floating, KQRef_Ptr<clsWorkspaceConfiguration>& workspace, POINT first) {
        // One whole life of the program, from start to end, inside one call: the mode is written
        // first, since it is read at start-up, and the application is a local that ends with the
        // function. The counter gives each run a name of its own, so a run never takes the
        // previous one for an instance still running.
        WriteProfileInt("", "FloatingMode", floating ? 1 : 0);
        static int run = 0;
        TovrikApp app{{"TovrikWorkstation"}};
        app.SetInstanceName("place-across-modes-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
        app.SetServerHost(std::make_unique<OfflineServerHost>());
        Session session{};
        EXPECT_TRUE(app.InitInstance());
        MainFrame* main = app.GetFrame();
        if (!main)
            return session;
        main->ShowRestored();
        platform::GuiApplication::ProcessPendingMessages();
        WorkspaceManager& workspaces = *app.GetWorkspaceManager();
        workspaces.SetActiveImages(&active_);
        TovrikDocTemplate images{[] { return std::make_unique<TovrikImageView>(); }};
        ImageChildFrame* frame = images.OpenImage(main, SIZE{300, 200}, "Quotes");
        auto* view = frame ? dynamic_cast<TovrikImageView*>(frame->GetView()) : nullptr;
        EXPECT_NE(view, nullptr);
        if (!view)
            return session;
        // The id ties the view to the row in active_, which makes it a server image that can be
        // captured into a workspace and found again. It is set before the view goes on the tab, so
        // that the record is applied to a view that already has its identity.
        view->SetImageGuid(&image_.GetGuid());
        session.area = frame->GetArea();
        // The first run comes with no workspace and gets null here; the frame is then moved to
        // `first` by hand. Later runs find the record that the run before captured and leave the
        // placing to AddImageWindow, so for them `first` has no effect.
        clsWorkspaceImageConfiguration* record =
            workspace && !workspace->Sheets.empty() && !workspace->Sheets[0]->Images.empty()
                ? workspace->Sheets[0]->Images[0].Get()
                : nullptr;
        EXPECT_TRUE(workspaces.AddImageWindow(view, 0, record));
        if (!record)
            frame->MoveWindow(RECT{session.area.left + first.x, session.area.top + first.y,
                                   session.area.left + first.x + 300, session.area.top + first.y + 200});
        session.frame = frame->GetWindowRect();
        if (platform::Window* bar = main->GetToolBarWindow(); bar && floating)
            session.toolBarWindow = bar->GetWindowRect();
        // The record used above belongs to the old workspace, which may be freed by this
        // assignment, so it must not be touched from here on. The capture has to come before the
        // view leaves the tab, for it is the tabs that are written down.
        workspace = KQRef_Ptr<clsWorkspaceConfiguration>(new clsWorkspaceConfiguration("Last"));
        EXPECT_TRUE(workspaces.CaptureConfiguration(*workspace));
        workspaces.SetActiveImages(nullptr);
        workspaces.RemoveWindowFromTabs(view);
        frame->DestroyWindow();
        return session;
    }

    testing::ServerBankTestFolder settings_;
    const RECT desktop_{0, 0, 1280, 1024};
    GuidString image_;
    UsedImages used_;
    ActiveImages active_;
};

// A place saved in one mode is the same place in the other: counted from the top-left of the image
// area, or of the screen below the toolbar window; a floating screen never starts under that window.
TEST_F(PlaceAcrossModesTest, ASavedPlaceMeansTheSameInBothModes) {
    // The three runs hang together through the workspace: the second is placed from what the first
    // captured, the third from what the second captured. One is at (60, 40) and one exactly in the
    // corner, where a floating frame would be under the toolbar window if the place were counted
    // from the top of the desktop.
    for (const POINT first : {POINT{60, 40}, POINT{0, 0}}) {
        SCOPED_TRACE(first.x);
        KQRef_Ptr<clsWorkspaceConfiguration> workspace;
        const Session mdi = Run(false, workspace, first);
        const Session floating = Run(true, workspace, first);
        const Session again = Run(false, workspace, first);
        const RECT inArea{first.x, first.y, first.x + 300, first.y + 200};
        auto relative = [](const Session& session) {
            return RECT{session.frame.left - session.area.left, session.frame.top - session.area.top,
                        session.frame.right - session.area.left, session.frame.bottom - session.area.top};
        };
        EXPECT_EQ(relative(mdi), inArea);
        EXPECT_EQ(relative(floating), inArea);
        // The floating frame is compared with the toolbar window of its own session. The check
        // after it makes sure that this window really had a height; with an empty rectangle the
        // comparison would hold for any place on the desktop and prove nothing.
        EXPECT_GE(floating.frame.top, floating.toolBarWindow.bottom);
        EXPECT_GT(floating.toolBarWindow.bottom, desktop_.top);
        EXPECT_EQ(again.frame, mdi.frame);
    }
}

TEST_F(FloatingImagesTest, TheToolbarWindowHoldsTheStatusBarAndItsTexts) {
    CustomMiniDockFrame* window = frame_->GetToolBarFrame();
    ASSERT_NE(window, nullptr);
    BaseStatusBar& bar = BaseStatusBar::GetInstance();
    ASSERT_NE(bar.GetWindow(), nullptr);
    EXPECT_EQ(bar.GetWindow()->GetParent(), window);
    EXPECT_TRUE(bar.GetWindow()->IsWindowVisible());
    const RECT client = window->GetClientRect();
    // Below the toolbar, along the bottom of the window, which fits the bars measured in 1150 x 1150:
    // wide enough for every pane of the status bar.
    EXPECT_EQ(bar.GetWindow()->GetWindowRect(), (RECT{0, client.Height() - bar.GetHeight(), client.Width(), client.Height()}));
    // The window is as wide as the longer of the two bars, but no wider than the measure. Its
    // height is the sum of the small caption, the toolbar's thickness and the status bar. The next
    // check adds that the status bar's panes all fit, which the limit alone would not promise.
    EXPECT_EQ(client.Width(), std::min(std::max(frame_->GetScalableToolBar()->GetLength(), BaseStatusBar::GetFixedWidth()),
                                       CustomMiniDockFrame::kSnapMeasure));
    EXPECT_GE(client.Width(), BaseStatusBar::GetFixedWidth());
    EXPECT_EQ(client.Height(), CustomMiniDockFrame::kSmallCaptionHeight +
                                   frame_->GetScalableToolBar()->GetThickness() + bar.GetHeight());
    // Its close box only hides it; the tray's "Show ToollBar" brings it back.
    window->SendMessage(platform::WM_CLOSE);
    EXPECT_TRUE(platform::Window::IsWindow(window->GetSafeHwnd()));
    EXPECT_FALSE(window->IsWindowVisible());
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_SHOW_TOOLBAR);
    EXPECT_TRUE(window->IsWindowVisible());
    // The text arrives as a session notice at the main frame, which has no status bar of its own
    // to show in floating mode. It has to find its way to the bar in the toolbar window, into the
    // pane that the notice names.
    frame_->OnSessionNotice({SessionNotice::kStatusText, BaseStatusBar::kSessionPane, 0,
                             "Verifying user name and password..."});
    EXPECT_EQ(bar.GetPaneText(BaseStatusBar::kSessionPane), "Verifying user name and password...");
}

// The toolbar window is a small-captioned window of its own: its caption moves it, its close box
// hides it, and it carries no menu, only the program's keys.
TEST_F(FloatingImagesTest, TheToolbarWindowMovesByItsSmallCaptionAndItsCloseBoxHidesIt) {
    CustomMiniDockFrame* window = frame_->GetToolBarFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaptionRect().Height(), CustomMiniDockFrame::kSmallCaptionHeight);
    // The toolbar starts below the caption.
    EXPECT_EQ(frame_->GetScalableToolBar()->GetWindowRect().top, CustomMiniDockFrame::kSmallCaptionHeight);
    EXPECT_EQ(platform::InstalledAccelerators(*window), platform::InstalledAccelerators(*frame_));
    TovrikImageView* quotes = OpenView("Quotes");
    ASSERT_NE(quotes, nullptr);
    frame_->UpdateCommandStates();
    EXPECT_EQ(frame_->GetMenu(), nullptr);

    const RECT before = window->GetWindowRect();
    const POINT grab{40, 8};
    // The points are relative to the toolbar window. The move is 120 across and 300 down from the
    // grab point, and the window follows; by the release it lies under the cursor again, so the
    // release is back at the grab point itself. Both corners move by the same amount, as a drag
    // changes no size.
    window->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(grab.x, grab.y));
    window->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(grab.x + 120, grab.y + 300));
    window->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(grab.x, grab.y));
    const RECT after = window->GetWindowRect();
    EXPECT_EQ(after, (RECT{before.left + 120, before.top + 300, before.right + 120, before.bottom + 300}));

    const RECT caption = window->GetCaptionRect();
    // Four rows more than the caption are painted, so the picture also shows where the caption
    // ends and the toolbar begins. The window is printed after the drag, which must not leave a
    // trace in it.
    auto painted = platform::Bitmap::CreateCompatible(caption.Width(), caption.Height() + 4);
    ASSERT_TRUE(window->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/floating-toolbar-caption.png"));

    const RECT box = window->GetCloseBoxRect();
    // The box is taken relative to the window, so the point is still right after the window has
    // been moved. The window has to survive the click, hidden, because the tray command below
    // shows the same window again and does not make a new one.
    const platform::LPARAM onBox = platform::MakeLParam(box.left + 3, box.top + 3);
    window->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, onBox);
    window->SendMessage(platform::WM_LBUTTONUP, 0, onBox);
    EXPECT_TRUE(platform::Window::IsWindow(window->GetSafeHwnd()));
    EXPECT_FALSE(window->IsWindowVisible());
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_SHOW_TOOLBAR);
    EXPECT_TRUE(window->IsWindowVisible());
}

TEST_F(ImageFrameTest, TheMainFrameWithTwoTiledImagesMatchesItsPicture) {
    ImageChildFrame* quotes = Open(RECT{100, 100, 401, 251}, "EUR/USD Quotes");
    Open(RECT{150, 120, 401, 321}, "Deal Blotter");
    quotes->CreateCaptionManager(1);
    // A value of 250 lies between the thresholds 200 and 300, so the picture holds the middle one
    // of the three status colours on the caption button, next to a frame without a button.
    quotes->SetCaptionButtonValue(1, 250);
    PutWindowOnCurrentTab();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TILE_IMAGES);
    platform::GuiApplication::ProcessPendingMessages();
    const RECT client = frame_->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame-tiled-images.png"));
}

// ---- Move Images and Size Images ----

class ImageModesTest : public ImageFrameTest {
protected:
    // An image view in a frame on the current workspace tab, with one text field to click on.
    TovrikImageView* OpenImageView(const RECT& rect) {
        ImageChildFrame* frame = images_.OpenImage(frame_, rect, "Image");
        auto* view = frame ? dynamic_cast<TovrikImageView*>(frame->GetView()) : nullptr;
        if (!view)
            return nullptr;
        // The root field is 300 x 200 and the text field covers (10, 10) to (110, 26) in the view.
        // The tests click at (20, 15), which lies inside it. The list is filled before it is
        // handed to the view, as the view takes it over and the local pointer is empty from then
        // on.
        auto fields = std::make_unique<FieldList>(5);
        fields->GetRootField().SetRect(0, 0, 300, 200);
        BaseField::Create(FT_STRING, kTextField, fields.get())->SetRect(10, 10, 100, 16);
        view->SetDisplayFieldList(std::move(fields), nullptr);
        app_.GetWorkspaceManager()->AddImageWindow(view, -1, nullptr);
        return view;
    }
    // Dereferences the cast without a check, so it is meant for views that sit in an image frame,
    // as those from OpenImageView do. The reference is good until that frame is destroyed.
    static ImageChildFrame& FrameOf(TovrikImageView& view) {
        return *dynamic_cast<ImageChildFrame*>(view.GetFrameWindow());
    }
    CScalableToolBar& Bar() const { return *frame_->GetScalableToolBar(); }
    // Moves the clock on by one blink period and lets the timers that are due run. Nothing fires
    // by itself with this clock, so one call is one change of the button's look, however long the
    // test really takes.
    void Blink() {
        clock_.Advance(MainFrame::kBlinkPeriodMs);
        platform::GuiTimerQueue::Instance().RunDue();
    }
    // The view's mouse at a point of the main frame's client area, as the toolkit gives it to
    // the view wherever the view is now.
    void Mouse(TovrikImageView& view, platform::UINT message, platform::UINT flags, POINT at) const {
        // The view's origin is looked up for each message. In a drag the view moves along with its
        // frame, and a point that stays fixed in the main frame has another position in the view
        // after each step. If the view begins 60 pixels to the right of the main frame's client
        // area, a point at 260 is sent as 200.
        const POINT main = frame_->ClientToScreen(POINT{0, 0});
        const POINT origin = view.ClientToScreen(POINT{0, 0});
        view.SendMessage(message, flags,
                         platform::MakeLParam(at.x + main.x - origin.x, at.y + main.y - origin.y));
    }
    // Where a point of the view lies in the main frame's client area.
    POINT InMainFrame(TovrikImageView& view, POINT client) const {
        // The opposite way to Mouse: it adds the view's origin where Mouse takes it off. A point
        // from here, handed to Mouse with the frame unmoved, arrives in the view as the one the
        // test started from.
        const POINT main = frame_->ClientToScreen(POINT{0, 0});
        const POINT origin = view.ClientToScreen(POINT{0, 0});
        return POINT{client.x + origin.x - main.x, client.y + origin.y - main.y};
    }

    // The commands are switches, so each is sent only while its mode is on; sent blindly, it would
    // turn the mode on. After this neither mode is left, whichever was on before.
    void SetImageModesOff() {
        if (frame_->IsMoveImagesMode())
            frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_MOVE_IMAGES);
        if (frame_->IsSizeImagesMode())
            frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_SIZE_IMAGES);
    }

    static constexpr int32_t kTextField = 10;
    TovrikDocTemplate images_{[] { return std::make_unique<TovrikImageView>(); }};
};

TEST_F(ImageModesTest, TheModesExcludeEachOtherAndOnlyTheButtonOfTheModeOnBlinks) {
    // The modes need an image on the current tab; without this frame the commands would do
    // nothing. The bitmaps for blinking come from the description of the current toolbar, the
    // first one for Move Images and the second for Size Images.
    ASSERT_NE(OpenImageView(RECT{200, 150, 400, 300}), nullptr);
    const MainFrame::cToolbarInfo& info = frame_->GetToolbarInfo(frame_->GetToolbarId());
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_MOVE_IMAGES);
    EXPECT_TRUE(frame_->IsMoveImagesMode());
    EXPECT_FALSE(frame_->IsSizeImagesMode());
    EXPECT_TRUE(Bar().IsChecked(BaseFrame::ID_MOVE_IMAGES));
    ASSERT_EQ(Bar().GetBlinking().size(), 1u);
    EXPECT_EQ(Bar().GetBlinking()[0].command, static_cast<int>(BaseFrame::ID_MOVE_IMAGES));
    EXPECT_EQ(Bar().GetBlinking()[0].alternateBitmap, info.blinkBitmaps[0]);
    Blink();
    EXPECT_TRUE(Bar().IsButtonInverted(BaseFrame::ID_MOVE_IMAGES));

    // Size Images while Move Images is on: move mode ends with its own look, size mode blinks.
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_SIZE_IMAGES);
    EXPECT_FALSE(frame_->IsMoveImagesMode());
    EXPECT_TRUE(frame_->IsSizeImagesMode());
    EXPECT_FALSE(Bar().IsChecked(BaseFrame::ID_MOVE_IMAGES));
    EXPECT_TRUE(Bar().IsChecked(BaseFrame::ID_SIZE_IMAGES));
    EXPECT_FALSE(Bar().IsButtonInverted(BaseFrame::ID_MOVE_IMAGES));
    ASSERT_EQ(Bar().GetBlinking().size(), 1u);
    EXPECT_EQ(Bar().GetBlinking()[0].command, static_cast<int>(BaseFrame::ID_SIZE_IMAGES));
    EXPECT_EQ(Bar().GetBlinking()[0].alternateBitmap, info.blinkBitmaps[1]);
    // A button starts with its own look, and each period turns it over: other, own, other. The
    // loop thus ends with the other look showing, which is the state the next step needs, since
    // switching off must bring back the normal look even then.
    const bool looks[] = {true, false, true};
    for (bool inverted : looks) {
        Blink();
        EXPECT_EQ(Bar().IsButtonInverted(BaseFrame::ID_SIZE_IMAGES), inverted);
        EXPECT_FALSE(Bar().IsButtonInverted(BaseFrame::ID_MOVE_IMAGES));
    }

    // Off again, caught showing the other look: unchecked, its own look, and the blinking stops.
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_SIZE_IMAGES);
    EXPECT_FALSE(frame_->IsSizeImagesMode());
    EXPECT_FALSE(Bar().IsChecked(BaseFrame::ID_SIZE_IMAGES));
    EXPECT_TRUE(Bar().GetBlinking().empty());
    EXPECT_FALSE(Bar().IsButtonInverted(BaseFrame::ID_SIZE_IMAGES));
    Blink();
    EXPECT_FALSE(Bar().IsButtonInverted(BaseFrame::ID_SIZE_IMAGES));
}

TEST_F(ImageModesTest, ATabWithoutImagesEndsTheModesAndDisablesTheirButtons) {
    ASSERT_NE(OpenImageView(RECT{200, 150, 400, 300}), nullptr);
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_MOVE_IMAGES);
    frame_->UpdateCommandStates();
    EXPECT_TRUE(frame_->IsMoveImagesMode());
    EXPECT_TRUE(Bar().IsButtonEnabled(BaseFrame::ID_MOVE_IMAGES));
    EXPECT_TRUE(Bar().IsButtonEnabled(BaseFrame::ID_SIZE_IMAGES));

    // Tab 1 holds no images in this test. Switching alone is not all of it: the mode ends and the
    // buttons become disabled when the command states are updated, as the program does at idle
    // time.
    ASSERT_TRUE(app_.GetWorkspaceManager()->SwitchToTab(1));
    frame_->UpdateCommandStates();
    EXPECT_FALSE(frame_->IsMoveImagesMode());
    EXPECT_FALSE(Bar().IsChecked(BaseFrame::ID_MOVE_IMAGES));
    EXPECT_TRUE(Bar().GetBlinking().empty());
    EXPECT_FALSE(Bar().IsButtonEnabled(BaseFrame::ID_MOVE_IMAGES));
    EXPECT_FALSE(Bar().IsButtonEnabled(BaseFrame::ID_SIZE_IMAGES));
    // Its key or a stray command changes nothing there.
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_SIZE_IMAGES);
    EXPECT_FALSE(frame_->IsSizeImagesMode());
    EXPECT_TRUE(Bar().GetBlinking().empty());
}

TEST_F(ImageModesTest, InMoveModeAPressInTheViewDragsTheFrameAndAPlainClickEndsTheMode) {
    TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
    ASSERT_NE(view, nullptr);
    ImageChildFrame& frame = FrameOf(*view);
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_MOVE_IMAGES);
    Mouse(*view, platform::WM_MOUSEMOVE, 0, POINT{260, 220});
    EXPECT_EQ(platform::GetWindowCursor(*view), platform::CursorShape::SizeAll);

    Mouse(*view, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, POINT{260, 220});
    // The press lies inside the view, and the cursor moves by (30, 20), so the frame goes from
    // (200, 150) to (230, 170) at the same size. No widget is active afterwards, which shows that
    // the fields never saw the press. The mode stays on after a drag, ready for the next image.
    Mouse(*view, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, POINT{290, 240});
    Mouse(*view, platform::WM_LBUTTONUP, 0, POINT{290, 240});
    EXPECT_EQ(frame.GetWindowRect(), (RECT{230, 170, 430, 320}));
    EXPECT_TRUE(frame_->IsMoveImagesMode());
    EXPECT_EQ(view->GetDisplayFieldList()->GetActiveWidget(), nullptr);

    // A press and release on the field without moving: the mode ends and the field has the click,
    // which opens its editor.
    const POINT onField = InMainFrame(*view, POINT{20, 15});
    Mouse(*view, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, onField);
    Mouse(*view, platform::WM_LBUTTONUP, 0, onField);
    EXPECT_FALSE(frame_->IsMoveImagesMode());
    EXPECT_TRUE(Bar().GetBlinking().empty());
    EXPECT_EQ(frame.GetWindowRect(), (RECT{230, 170, 430, 320}));
    EXPECT_NE(view->GetDisplayFieldList()->GetActiveWidget(), nullptr);
    view->GetDisplayFieldList()->CloseActiveWidget(false);
    Mouse(*view, platform::WM_MOUSEMOVE, 0, onField);
    EXPECT_EQ(platform::GetWindowCursor(*view), platform::CursorShape::Arrow);
}

TEST_F(ImageModesTest, InSizeModeAPressAnywhereInTheViewSizesFromTheBottomRight) {
    TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
    ASSERT_NE(view, nullptr);
    ImageChildFrame& frame = FrameOf(*view);
    // Scale mode is turned off so that width and height follow the cursor freely. With it on, the
    // aspect of the image would tie one to the other. The cursor moves by (20, 10), and the bottom
    // right corner goes from (400, 300) to (420, 310), although the press was nowhere near that
    // corner.
    frame.SetScaleMode(false);
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_SIZE_IMAGES);
    Mouse(*view, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, POINT{260, 220});
    Mouse(*view, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, POINT{280, 230});
    Mouse(*view, platform::WM_LBUTTONUP, 0, POINT{280, 230});
    EXPECT_EQ(frame.GetWindowRect(), (RECT{200, 150, 420, 310}));
    EXPECT_TRUE(frame_->IsSizeImagesMode());
    EXPECT_EQ(view->GetDisplayFieldList()->GetActiveWidget(), nullptr);
}

// A main-frame command first closes the popup editor open in the active image: the key pad would
// otherwise stay over frames the command moves.
TEST_F(ImageModesTest, MainFrameCommandsCloseTheOpenPopupEditorFirst) {
    TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
    ASSERT_NE(view, nullptr);
    const platform::UINT commands[] = {MainFrame::ID_TILE_IMAGES, BaseFrame::ID_MOVE_IMAGES,
                                       BaseFrame::ID_SIZE_IMAGES, MainFrame::ID_VIEW_MANAGER};
    // Two kinds of dialogs may come up in this loop and both are cancelled: those run by the
    // ModalDialog runner are answered here, those with a modal loop of their own by the script
    // below. Without either, a command that opens a dialog would wait for a user.
    ModalDialog::SetRunner([](ModalDialog&) { return ModalDialog::IDCANCEL; });
    // The View Manager's dialog runs in a modal loop of its own: cancelled as it opens.
    platform::ModalLoop::SetScript([](platform::Window& window) {
        if (auto* dialog = dynamic_cast<BaseDialog*>(&window))
            dialog->EndDialog(platform::IDCANCEL);
    });
    for (platform::UINT command : commands) {
        // The point is worked out anew in each round, since the tiling command moves the frame.
        // The check after the click makes sure that an editor is really open; otherwise the check
        // after the command would hold for nothing.
        const POINT onField = InMainFrame(*view, POINT{20, 15});
        Mouse(*view, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, onField);
        Mouse(*view, platform::WM_LBUTTONUP, 0, onField);
        ASSERT_NE(view->GetDisplayFieldList()->GetActiveWidget(), nullptr) << command;
        frame_->SendMessage(platform::WM_COMMAND, command);
        EXPECT_EQ(view->GetDisplayFieldList()->GetActiveWidget(), nullptr) << command;
        // Move and Size Images leave their mode on. The next round's click would then be taken by
        // the mode instead of opening the editor, so both are switched off first.
        SetImageModesOff();
    }
    platform::ModalLoop::SetScript(nullptr);
    ModalDialog::SetRunner(&ModalDialog::RunInWindow);
}

// ---- Lock Image ----

// The real image host, noting what the frames ask of it.
class RecordingImageHost final : public TovrikImageHost {
public:
    // The request is noted before it is passed on, so it is on record even if the real host
    // refuses it. The pair holds the view and whether the toggle was to be forced.
    bool ToggleOwnership(ImageUI* view, bool force) override {
        toggles.push_back({view, force});
        return TovrikImageHost::ToggleOwnership(view, force);
    }
    std::vector<std::pair<ImageUI*, bool>> toggles;
};

class ImageHostWithoutSession final : public ServerHost {
public:
    // A host with an image part but no connection: the frames can ask for images, while every
    // question about a session is answered with no or null. The image host is held by reference
    // and belongs to the fixture, so that the test can look at what was noted.
    explicit ImageHostWithoutSession(RecordingImageHost& images) : images_(images) {}
    void CreateConnection(SessionNoticeListener&, int) override {}
    void DestroyConnection() override {}
    ServerConnection* GetServerConnection() override { return nullptr; }
    StatusBarLink* GetStatusBarLink() override { return nullptr; }
    bool IsConnected() override { return false; }
    ImageHost* GetImages() override { return &images_; }

private:
    RecordingImageHost& images_;
};

// The texts of the program's own message boxes, in the order they came up. This is apart from
// `shown`, which holds the last text of a system message box. It is at namespace scope for the
// script, which captures nothing, and is emptied in SetUp.
std::vector<std::string> boxes;

class LockImageTest : public ImageModesTest {
protected:
    // The script is installed before the base SetUp and removed after the base TearDown, so it
    // also answers boxes that come up while the program starts. A box without a text field is
    // noted as an empty string, which keeps the number of boxes right.
    void SetUp() override {
        boxes.clear();
        platform::ModalLoop::SetScript([](platform::Window& window) {
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                const BaseField* text = box->GetFieldList()->FindField(MessageBoxLayout::kText);
                boxes.push_back(text ? text->GetTitle() : std::string());
                box->EndDialog(platform::IDOK);
            }
        });
        ImageModesTest::SetUp();
    }
    void TearDown() override {
        ImageModesTest::TearDown();
        platform::ModalLoop::SetScript(nullptr);
    }
    std::unique_ptr<ServerHost> MakeServerHost() override {
        return std::make_unique<ImageHostWithoutSession>(images_);
    }

    RecordingImageHost images_;
};

TEST_F(LockImageTest, TheButtonFollowsTheLockOptionsAndTheOwnershipOfTheActiveImage) {
    struct Case {
        const char* what;
        bool lockable, force, locked, owned;
        int takes, releases;
        bool enabled, checked;
    };
    const Case cases[] = {
        {"not lockable", false, false, false, false, 0, 0, false, false},
        {"free", true, false, false, false, 0, 0, true, false},
        {"owned", true, false, false, true, 0, 0, true, true},
        {"locked by another", true, false, true, false, 0, 0, false, true},
        {"locked, forced", true, true, true, false, 0, 0, true, true},
        {"take on its way", true, false, false, false, 1, 0, true, true},
        {"take on its way, owned", true, false, false, true, 1, 0, true, false},
        {"release on its way", true, false, false, true, 0, 1, true, true},
        {"release on its way, not owned", true, false, false, false, 0, 1, true, false},
    };
    // The button is enabled when the image is lockable and either nobody else has it locked or
    // force is set. Its check follows locked or owned, with one twist: while a take is on its way
    // it shows the opposite of owned, so a free image looks checked already and an owned one
    // unchecked. A release on its way leaves it showing what is owned.
    for (const Case& c : cases) {
        TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
        ASSERT_NE(view, nullptr);
        ImageChildFrame& frame = FrameOf(*view);
        frame.SetLockOptions(c.lockable, c.force);
        view->SetLocked(c.locked);
        view->SetOwned(c.owned);
        // Each call adds one request that has not been answered. The state is set on the view
        // alone and no server is asked; the button changes when the command states are updated.
        for (int i = 0; i < c.takes; ++i)
            view->CountOwnershipRequest(true);
        for (int i = 0; i < c.releases; ++i)
            view->CountReleaseRequest(true);
        frame_->UpdateCommandStates();
        EXPECT_EQ(Bar().IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE), c.enabled) << c.what;
        EXPECT_EQ(Bar().IsChecked(BaseFrame::ID_LOCK_IMAGE), c.checked) << c.what;

        // Not on the current tab: nothing to lock.
        ASSERT_TRUE(app_.GetWorkspaceManager()->SwitchToTab(1));
        frame_->UpdateCommandStates();
        EXPECT_FALSE(Bar().IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE)) << c.what;
        EXPECT_FALSE(Bar().IsChecked(BaseFrame::ID_LOCK_IMAGE)) << c.what;
        ASSERT_TRUE(app_.GetWorkspaceManager()->SwitchToTab(0));
        // The next case opens its own image. Left open, this one would still stand on tab 0, and
        // the case after would no longer be about a single image. The switch back to tab 0 just
        // before is needed for the same reason, as new images go on the current tab.
        frame.DestroyWindow();
    }
}

TEST_F(LockImageTest, CtrlLAsksTheDefaultServersImageHostToToggleTheImage) {
    TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
    ASSERT_NE(view, nullptr);
    // Not lockable, the command is disabled: the key asks nothing.
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_LOCK_IMAGE);
    EXPECT_TRUE(images_.toggles.empty());
    // The second true is the force option, and it is what has to arrive as the second half of the
    // recorded pair. The command was sent before this call as well and left no request, so the one
    // recorded later can only come from the second command.
    FrameOf(*view).SetLockOptions(true, true);
    // The test sends the command itself and not the key. That Ctrl+L leads to this command is
    // shown by the accelerator table: the entry for the command has to exist and to carry the
    // letter L.
    const auto lock =
        std::find_if(MainFrame::Accelerators().begin(), MainFrame::Accelerators().end(),
                     [](const platform::Accelerator& a) { return a.command == BaseFrame::ID_LOCK_IMAGE; });
    ASSERT_NE(lock, MainFrame::Accelerators().end());
    EXPECT_EQ(lock->key, static_cast<platform::UINT>('L'));
    frame_->SendMessage(platform::WM_COMMAND, BaseFrame::ID_LOCK_IMAGE);
    ASSERT_EQ(images_.toggles.size(), 1u);
    EXPECT_EQ(images_.toggles[0].first, static_cast<ImageUI*>(view));
    EXPECT_TRUE(images_.toggles[0].second);
    // Without a session the take fails at once: counted back, and the user is told (by the
    // view's own message).
    EXPECT_EQ(view->GetOwnershipRequestCount(), 0);
    EXPECT_FALSE(view->IsOwned());
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LockImageTest, ClosingAnOwnedImageLeavesTheLockButtonAnUncheckedCheckBox) {
    TovrikImageView* view = OpenImageView(RECT{200, 150, 400, 300});
    ASSERT_NE(view, nullptr);
    // The button is put into the checked state by hand, without an update of the command states,
    // to show that closing the owned image is what resets it. The same close must leave it enabled
    // and still a check box. The last two lines then show that a style with the disabled state
    // does disable it.
    Bar().SetButtonStyle(BaseFrame::ID_LOCK_IMAGE,
                         BaseFrame::kButtonStyleCheckBox | BaseFrame::kButtonStateChecked);
    ASSERT_TRUE(Bar().IsChecked(BaseFrame::ID_LOCK_IMAGE));
    view->SetOwned(true);
    FrameOf(*view).DestroyWindow();
    EXPECT_FALSE(Bar().IsChecked(BaseFrame::ID_LOCK_IMAGE));
    EXPECT_TRUE(Bar().IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE));
    Bar().SetButtonStyle(BaseFrame::ID_LOCK_IMAGE, BaseFrame::kButtonStateDisabled);
    EXPECT_FALSE(Bar().IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE));
}

// ---- Stale images ----

TEST_F(ImageModesTest, AStaleImageShowsTheCustomCaptionUntilItIsLiveAgain) {
    TovrikImageView* view = OpenImageView(RECT{20, 20, 320, 170});
    ASSERT_NE(view, nullptr);
    ImageChildFrame& frame = FrameOf(*view);
    EXPECT_FALSE(frame.IsCustomCaption());
    view->SetStale(true);
    EXPECT_TRUE(frame.IsCustomCaption());
    EXPECT_TRUE(frame.GetStaleMark());
    view->SetStale(false);
    EXPECT_FALSE(frame.IsCustomCaption());
}

TEST_F(ImageFrameTest, StaleImagesMatchTheirPicture) {
    // In the image area, below the menu's row.
    const int top = frame_->GetMDIClientRect().top;
    ImageChildFrame* live = Open(RECT{10, top + 10, 311, top + 131}, "EUR/USD Quotes");
    ImageChildFrame* staleInactive = Open(RECT{10, top + 150, 311, top + 271}, "Deal Blotter");
    ImageChildFrame* staleActive = Open(RECT{330, top + 10, 631, top + 131}, "Rates NY");
    staleInactive->SetStaleMark(true);
    staleActive->SetStaleMark(true);
    staleActive->CreateCaptionManager(1);
    // The value 150 is below 200 and so gives the first status colour. This frame is both stale
    // and active, the second one stale and inactive and the first one neither, so the picture
    // holds the three kinds of caption side by side.
    staleActive->SetCaptionButtonValue(1, 150);
    staleActive->Activate();
    EXPECT_FALSE(live->GetStaleMark());
    platform::GuiApplication::ProcessPendingMessages();
    const RECT area = frame_->GetMDIClientRect();
    // The height is the area's bottom edge and not its own height. The main frame is painted from
    // its top row, so the menu's row has to be counted in, or the picture would lose as many rows
    // at the bottom.
    auto painted = platform::Bitmap::CreateCompatible(area.Width(), area.bottom);
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/image-frames-stale.png"));
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST_F(ImageFrameTest, ClosingAFrameInEditModeTakesTheDesignersBarDown) {
    ImageChildFrame* frame = Open(RECT{0, 0, 300, 200});
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
    ASSERT_TRUE(frame_->IsPropertiesBarOn());
    // Cleared just before the close, so that the text found afterwards can only come from it.
    // Earlier steps and earlier tests may have left the same question in this string.
    shown.clear();
    frame->DestroyWindow();
    EXPECT_EQ(shown, "Save UI changes?");
    EXPECT_FALSE(frame_->IsPropertiesBarOn());
}

// "Save UI changes?" runs the program on while it waits: the program ending closes the frame under
// it, whether the question came from leaving edit mode or from closing.
TEST_F(ImageFrameTest, AFrameClosedUnderItsSaveQuestionAsksOnceAndGoes) {
    // Both are static so that the handler can reach them without capturing anything. They keep
    // their values between rounds, which is why the loop sets them again before each question.
    static platform::Window* closeUnderBox;
    static int asked;
    platform::SetMessageBoxHandler(
        [](platform::Window*, std::string_view text, std::string_view, platform::UINT) {
            ++asked;
            shown = std::string(text);
            // The pointer is cleared before the frame is destroyed, not after. Destroying it may
            // lead back into this handler; a second box would then find null and not destroy the
            // frame again, and the count would show that the question was asked twice.
            if (platform::Window* frame = std::exchange(closeUnderBox, nullptr))
                frame->DestroyWindow();
            return platform::IDYES;
        });
    for (const bool byEditMode : {true, false}) {
        SCOPED_TRACE(byEditMode ? "leaving edit mode" : "closing");
        ImageChildFrame* frame = Open(RECT{0, 0, 300, 200});
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
        ASSERT_TRUE(frame_->IsPropertiesBarOn());
        closeUnderBox = frame;
        asked = 0;
        // The two ways to the same question: leaving edit mode by the command, and closing the
        // frame while it is in edit mode. In both the frame is destroyed while the question is
        // still waiting for its answer, and the answer is yes. One question, no window and no
        // designer's bar have to be the outcome either way.
        if (byEditMode)
            frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
        else
            frame->DestroyWindow();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(shown, "Save UI changes?");
        EXPECT_FALSE(platform::Window::IsWindow(frame->GetSafeHwnd()));
        EXPECT_FALSE(frame_->IsPropertiesBarOn());
    }
}

// Frames around the program's own image view, with a field list of 200 x 100.
class ImageViewFrameTest : public ImageFrameTest {
protected:
    // Keeps the frame and its view in the members, so they mean the screen opened last. A test
    // that opens several has to keep the earlier pointers itself. The root field of 200 x 100 is
    // the image size the zoom checks count with: at zoom 2 the view has to be 400 x 200.
    TovrikImageView* OpenView(const RECT& rect, const char* title = "Quotes") {
        frame = images_.OpenImage(frame_, rect, title);
        view = frame ? dynamic_cast<TovrikImageView*>(frame->GetView()) : nullptr;
        if (!view)
            return nullptr;
        auto list = std::make_unique<FieldList>(42);
        list->GetRootField().SetRect(0, 0, 200, 100);
        view->SetDisplayFieldList(std::move(list), nullptr);
        return view;
    }
    // The three presets that Toggle Zoom goes through, in this order and then from the start
    // again. A positive value is a zoom factor; in these tests -1.0 maximises the screen and -2.0
    // minimises it. The other settings are copied and stay as they are.
    void SetPresets(double zoomDefault, double factor1, double factor2) {
        WorkstationSettings settings;
        settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
        settings.ZoomDefault = zoomDefault;
        settings.ZoomFactor1 = factor1;
        settings.ZoomFactor2 = factor2;
        app_.GetWorkspaceManager()->SaveSettings(settings);
    }
    // A screen on the current workspace tab.
    ImageChildFrame* OpenScreenOnTab(const char* title) {
        TovrikImageView* opened = OpenView(RECT{50, 40, 350, 240}, title);
        if (opened)
            app_.GetWorkspaceManager()->AddImageWindow(opened, -1, nullptr);
        return opened ? frame : nullptr;
    }

    TovrikDocTemplate images_{[] { return std::make_unique<TovrikImageView>(); }};
    ImageChildFrame* frame = nullptr;
    TovrikImageView* view = nullptr;
};

TEST_F(ImageViewFrameTest, TheTemplateRegistersTheViewAndItsFocusClearsTheMainFramesView) {
    ASSERT_NE(OpenView(RECT{0, 0, 300, 200}), nullptr);
    EXPECT_TRUE(view->IsInitialUpdateDone());
    // The main frame's active view is set by hand, and the focus message has to clear it. From
    // then on commands have to find the image by way of the active frame, and both links of that
    // way are checked.
    frame_->SetActiveView(view);
    view->SendMessage(platform::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(frame_->GetActiveView(), nullptr);
    // Commands still reach the image through its frame.
    EXPECT_EQ(frame_->GetActiveFrame(), frame);
    EXPECT_EQ(frame->GetActiveView(), view);
}

TEST_F(ImageViewFrameTest, RenewingCaptionsShowsTheDocumentsTitleAgain) {
    ASSERT_NE(OpenView(RECT{0, 0, 300, 200}, "Rates NY"), nullptr);
    auto* document = dynamic_cast<BaseImageDoc*>(frame->GetDocument());
    ASSERT_NE(document, nullptr);
    // A new title on the document does not reach the window at once. The old caption is checked in
    // between to show that it is RenewCaptions which carries the title over, to the window's text
    // as well as to the caption that is painted.
    document->SetTitle("Rates LN");
    EXPECT_EQ(frame->GetWindowText(), "Rates NY");
    document->RenewCaptions();
    EXPECT_EQ(frame->GetWindowText(), "Rates LN");
    EXPECT_EQ(frame->GetCaptionTitle(), "Rates LN");
}

TEST_F(ImageViewFrameTest, CtrlZStepsThroughTheWorkstationsZoomPresets) {
    const auto& keys = MainFrame::Accelerators();
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const platform::Accelerator& key) {
        return key.flags == (platform::FVIRTKEY | platform::FCONTROL) && key.key == 'Z' &&
               key.command == TovrikView::ID_TOGGLE_ZOOM;
    }));
    SetPresets(1.0, -1.0, 2.0);
    ASSERT_NE(OpenView(RECT{50, 40, 350, 240}), nullptr);
    // As at idle time: the active image brings up the document menu.
    frame_->UpdateCommandStates();
    // Fits the frame to the image at the first preset, so that `normal` is a rectangle the program
    // itself would choose. The last toggle fits the frame again and has to arrive at the same one;
    // the rectangle it was opened with would not compare.
    view->FitFrameToImage(0);
    const RECT normal = frame->GetWindowRect();
    auto toggle = [&] { frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0); };
    // The button shows pressed while the active image is away from its first preset, whatever
    // a click on it did to it.
    platform::ToolBarControl& bar = *frame_->GetToolBar();
    auto pressed = [&] {
        frame_->UpdateCommandStates();
        return bar.IsChecked(TovrikView::ID_TOGGLE_ZOOM);
    };
    // The button is set wrongly on purpose, here and once more below with the opposite value. The
    // update has to work its state out from the image's preset and not from what a click left
    // behind.
    bar.SetChecked(TovrikView::ID_TOGGLE_ZOOM, true);
    EXPECT_FALSE(pressed());

    // Maximized: the frame fills the image area.
    toggle();
    EXPECT_EQ(view->GetZoomPreset(), 1);
    EXPECT_EQ(frame->GetWindowRect(), frame->GetArea());
    EXPECT_TRUE(pressed());
    // A zoom preset brings it back first, then zooms and fits it.
    toggle();
    EXPECT_EQ(view->GetZoomPreset(), 2);
    EXPECT_TRUE(pressed());
    EXPECT_DOUBLE_EQ(view->GetZoom(), 2.0);
    EXPECT_EQ(frame->GetWindowRect().left, normal.left);
    EXPECT_EQ(frame->GetWindowRect().top, normal.top);
    EXPECT_EQ(view->GetClientRect().Width(), 400);
    EXPECT_EQ(view->GetClientRect().Height(), 200);
    bar.SetChecked(TovrikView::ID_TOGGLE_ZOOM, false);
    EXPECT_TRUE(pressed());
    toggle();
    EXPECT_EQ(view->GetZoomPreset(), 0);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    EXPECT_EQ(frame->GetWindowRect(), normal);
    EXPECT_FALSE(pressed());
}

// A preset of "Minimized" leaves the screen's caption bar at the bottom of the image area; the
// next preset brings the screen back, zoomed and fitted.
TEST_F(ImageViewFrameTest, TheMinimizedPresetMinimisesTheScreenAndTheNextBringsItBackZoomed) {
    SetPresets(1.0, -2.0, 2.0);
    ASSERT_NE(OpenView(RECT{50, 40, 350, 240}), nullptr);
    view->FitFrameToImage(0);
    const RECT normal = frame->GetWindowRect();
    frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_TRUE(frame->IsIconic());
    // The frame is now a caption bar, so only its bottom edge is compared with the area, while the
    // normal rectangle must still be the fitted one. The minimised screen stays the active one
    // here because no other is open, and so the next toggle reaches it.
    EXPECT_EQ(frame->GetWindowRect().bottom, frame->GetArea().bottom);
    EXPECT_EQ(frame->GetNormalWindowRect(), normal);
    // Still the screen the user works with: the next preset acts on it.
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), frame);
    frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_DOUBLE_EQ(view->GetZoom(), 2.0);
    EXPECT_EQ(frame->GetWindowRect().left, normal.left);
    EXPECT_EQ(frame->GetWindowRect().top, normal.top);
    EXPECT_EQ(view->GetClientRect().Width(), 400);
    EXPECT_TRUE(view->IsWindowVisible());
}

// A workspace record that minimises a screen of the tab in front, as a load gives it, while the
// first place along the bottom holds the bar of another screen.
class LoadedBarTest : public ImageViewFrameTest {
protected:
    // Puts a first screen, Controls, down as a bar before each test and checks that it has the
    // first place along the bottom. The tests count on place 0 being taken. OpenScreenOnTab
    // changes `frame` as well, so down_ is kept on its own.
    void SetUp() override {
        ImageViewFrameTest::SetUp();
        down_ = OpenScreenOnTab("Controls");
        ASSERT_NE(down_, nullptr);
        down_->ShowMinimized();
        ASSERT_EQ(down_->GetWindowRect(), Slot(0));
    }
    void TearDown() override {
        // Both screens are looked at, the one put down in SetUp and the one opened last, and
        // either may be missing. They are taken off the tabs before the base TearDown, while the
        // manager and the views still exist. The cast goes from the view to its workspace side,
        // another base of the same object.
        for (ImageChildFrame* screen : {down_, frame})
            if (auto* window = screen ? dynamic_cast<WorkspaceWindow*>(screen->GetView()) : nullptr)
                app_.GetWorkspaceManager()->RemoveWindowFromTabs(window);
        ImageViewFrameTest::TearDown();
    }
    // The place of a caption bar that many bars from the left along the bottom.
    RECT Slot(int column) const { return BarRect(frame_->GetMDIClientRect(), BarPlace{column, 0}); }
    // Applies a record that keeps the screen minimised in that place.
    void LoadMinimised(ImageChildFrame& screen, const RECT& barPlace) {
        // Both places go through ToStoredPlace, because a record counts from the image area and
        // not from the main frame. The normal rectangle is written as it is, so the load changes
        // nothing but the minimised state and the place of the bar. As it uses ASSERT, callers
        // wrap it so that a failure ends them too.
        const RECT normal = screen.ToStoredPlace(screen.GetNormalWindowRect());
        const RECT bar = screen.ToStoredPlace(barPlace);
        KQRef_Ptr<clsWorkspaceConfiguration> workspace(new clsWorkspaceConfiguration("Z"));
        clsWorkspaceImageConfiguration* image = workspace->AddSheet()->AddImage();
        image->Left = normal.left;
        image->Top = normal.top;
        image->Width = normal.Width();
        image->Height = normal.Height();
        image->Minimized = true;
        image->MinimizedX = bar.left;
        image->MinimizedY = bar.top;
        auto* view = dynamic_cast<TovrikImageView*>(screen.GetView());
        ASSERT_NE(view, nullptr);
        view->ApplyImageConfiguration(*image);
        ASSERT_TRUE(screen.IsIconic());
    }

    ImageChildFrame* down_ = nullptr;
};

// A screen the load minimises takes its stored place unless a bar lies there; then the first free
// one, as a screen the user minimises does.
TEST_F(LoadedBarTest, AScreenTheLoadMinimisesTakesItsPlaceOrTheFirstFreeOne) {
    // Place 0 holds the bar from SetUp, so a screen stored there goes to 1, the first free one.
    // Stored in 1 or 3, which are free, it stays there; that 1 and 2 are empty does not draw it in
    // from 3.
    const struct {
        int stored;
        int placed;
    } kCases[] = {{0, 1}, {1, 1}, {3, 3}};
    ImageChildFrame* quotes = OpenScreenOnTab("Quotes");
    ASSERT_NE(quotes, nullptr);
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "stored in place " << c.stored);
        ASSERT_NO_FATAL_FAILURE(LoadMinimised(*quotes, Slot(c.stored)));
        EXPECT_EQ(quotes->GetWindowRect(), Slot(c.placed));
        EXPECT_EQ(down_->GetWindowRect(), Slot(0));
        // The screen is brought back before the next case, so that it is shown when the next
        // record is applied. A screen already minimised would keep the bar it has, whatever the
        // record says, as the next test shows.
        quotes->ShowRestored();
    }
}

// A bar already down keeps its place through the load, whichever screen the load meets first; the
// place stored for it is not kept for later: minimised again, it takes the first free place.
TEST_F(LoadedBarTest, ABarAlreadyDownKeepsItsPlaceAndLaterMinimisesAfresh) {
    ImageChildFrame* quotes = OpenScreenOnTab("Quotes");
    ASSERT_NE(quotes, nullptr);
    for (const bool downFirst : {true, false}) {
        SCOPED_TRACE(downFirst ? "the bar already down met first" : "the screen to minimise met first");
        // The order the load meets the two screens in.
        std::vector<std::pair<ImageChildFrame*, int>> records{{down_, 2}, {quotes, 0}};
        if (!downFirst)
            std::swap(records[0], records[1]);
        // The record would put the first bar in place 2 and the new one in 0. As the first bar is
        // already down it stays in 0, so the new one has to go to 1, and it makes no difference
        // which record is applied first.
        for (const auto& [screen, stored] : records)
            ASSERT_NO_FATAL_FAILURE(LoadMinimised(*screen, Slot(stored)));
        EXPECT_EQ(down_->GetWindowRect(), Slot(0));
        EXPECT_EQ(quotes->GetWindowRect(), Slot(1));
        // Minimised once more by the user, the bar must not jump to place 2 from the record. Its
        // own place 0 has just become free and is the first from the left, while the other bar
        // still holds 1.
        down_->ShowRestored();
        down_->ShowMinimized();
        EXPECT_EQ(down_->GetWindowRect(), Slot(0));
        quotes->ShowRestored();
    }
}

// The bars of a tab not in front stand apart from those shown: a screen minimised there by the load
// takes its stored place whatever bar the tab in front shows in that place.
TEST_F(LoadedBarTest, AScreenOfATabNotInFrontTakesItsPlaceWhateverTheTabInFrontShows) {
    WorkspaceManager& workspaces = *app_.GetWorkspaceManager();
    // Quotes is opened on tab 1, and tab 0 is brought back to the front, so Quotes is hidden while
    // its record is applied. Place 0 is taken on tab 0 only. Both bars therefore end up with the
    // same rectangle, and since their tabs are never in front together, they do not meet.
    ASSERT_TRUE(workspaces.SwitchToTab(1));
    ImageChildFrame* quotes = OpenScreenOnTab("Quotes");
    ASSERT_NE(quotes, nullptr);
    ASSERT_TRUE(workspaces.SwitchToTab(0));
    ASSERT_FALSE(quotes->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(LoadMinimised(*quotes, Slot(0)));
    EXPECT_EQ(quotes->GetWindowRect(), Slot(0));
    EXPECT_EQ(down_->GetWindowRect(), Slot(0));
}

// How the user minimises the screen in use.
enum class MinimiseBy { Box, Preset };

struct MinimiseCase {
    const char* what;
    MinimiseBy by;
};

constexpr MinimiseCase kMinimiseCases[] = {
    {"the minimise box", MinimiseBy::Box},
    {"the zoom preset Minimized", MinimiseBy::Preset},
};

// Works on whatever screen is active at the call. By the preset it counts on the next preset being
// the minimised one, which holds for a screen still at its first preset; the callers minimise no
// screen twice. The last check makes a failure fatal, and callers pass it on with
// ASSERT_NO_FATAL_FAILURE.
void MinimiseActiveScreen(MainFrame& main, MinimiseBy by) {
    ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame();
    ASSERT_NE(frame, nullptr);
    if (by == MinimiseBy::Box)
        ClickAt(*frame, MinimizeBoxPoint(*frame));
    else
        main.SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    ASSERT_TRUE(frame->IsIconic());
}

// The active image is known in three places: to the class of image frames, to the main frame and
// to the frame itself. All three have to agree, since commands go by one and painting by another.
void ExpectActive(MainFrame& main, ImageChildFrame* frame) {
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), frame);
    EXPECT_EQ(main.GetActiveFrame(), frame);
    EXPECT_TRUE(frame->IsActive());
}

// Three screens opened by `open`: the first in use, the second in front of the third.
std::array<ImageChildFrame*, 3> OpenThreeFirstInUse(const std::function<ImageChildFrame*(const char*)>& open) {
    // The elements of a braced list are evaluated from left to right, so the screens are opened in
    // the order of their names. Then the second and last the first are activated, which leaves the
    // first in use, the second behind it and the third behind both, although it was opened last.
    const std::array<ImageChildFrame*, 3> screens{open("First"), open("Second"), open("Third")};
    if (screens[0] && screens[1] && screens[2]) {
        screens[1]->Activate();
        screens[0]->Activate();
    }
    return screens;
}

// A minimise hands the screen in use on to the shown one the user had in front before it, as the
// desktop's MDI does, so the main frame's commands reach the screen in view; with none shown left
// the minimised one stays in use. `open` opens a screen of the current tab with presets of
// (1, Minimized, 2).
void ExpectAMinimiseLeavesTheNextShownScreenActive(MainFrame& main, const std::function<ImageChildFrame*(const char*)>& open) {
    for (const MinimiseCase& c : kMinimiseCases) {
        SCOPED_TRACE(c.what);
        const auto [first, second, third] = OpenThreeFirstInUse(open);
        ASSERT_TRUE(first && second && third);
        ASSERT_NO_FATAL_FAILURE(MinimiseActiveScreen(main, c.by));
        ExpectActive(main, second);
        EXPECT_FALSE(first->IsActive());
        // The close command shows where commands go after the minimise: it has to close the second
        // screen, which is in view, and leave the first one, which is only a bar. With the second
        // gone, the third is the last screen shown, and when it is minimised too there is none to
        // hand over to, so it stays active.
        const platform::HWND closed = second->GetSafeHwnd();
        main.SendMessage(platform::WM_COMMAND, MainFrame::ID_FILE_CLOSE);
        EXPECT_FALSE(platform::Window::IsWindow(closed));
        ASSERT_TRUE(platform::Window::IsWindow(first->GetSafeHwnd()));
        third->Activate();
        ASSERT_NO_FATAL_FAILURE(MinimiseActiveScreen(main, c.by));
        ExpectActive(main, third);
        first->DestroyWindow();
        third->DestroyWindow();
    }
}

TEST_F(ImageViewFrameTest, AMinimiseLeavesTheNextShownScreenActive) {
    SetPresets(1.0, -2.0, 2.0);
    ExpectAMinimiseLeavesTheNextShownScreenActive(*frame_, [&](const char* title) { return OpenScreenOnTab(title); });
}

// The same story in floating mode, where each screen is a window of its own. The presets are
// written here because this fixture has no SetPresets: first the plain zoom, then -2.0 for
// minimised, so that one toggle minimises.
TEST_F(FloatingImagesTest, AMinimiseLeavesTheNextShownScreenActive) {
    WorkstationSettings settings;
    settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
    settings.ZoomDefault = 1.0;
    settings.ZoomFactor1 = -2.0;
    settings.ZoomFactor2 = 2.0;
    app_.GetWorkspaceManager()->SaveSettings(settings);
    ExpectAMinimiseLeavesTheNextShownScreenActive(*frame_, [&](const char* title) { return OpenScreenOnTab(title); });
}

// How the user closes the screen in use; File > Close is the MDI main frame's menu only.
enum class CloseBy { Toolbar, Box, FileMenu };

struct CloseCase {
    const char* what;
    CloseBy by;
    bool mdiOnly;
};

constexpr CloseCase kCloseCases[] = {
    {"the toolbar's Close", CloseBy::Toolbar, false},
    {"the screen's close box", CloseBy::Box, false},
    {"File > Close", CloseBy::FileMenu, true},
};

// Closes the screen in use by the way asked for and checks that its window is gone. The handle is
// kept from before, as the frame must not be used afterwards. The buttons and the menu are updated
// first: a button still disabled or a menu not yet shown could not be used.
void CloseActiveScreen(MainFrame& main, CloseBy by) {
    ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame();
    ASSERT_NE(frame, nullptr);
    const platform::HWND closed = frame->GetSafeHwnd();
    // As at idle time: the buttons and the menu follow the screen in use.
    main.UpdateCommandStates();
    switch (by) {
    case CloseBy::Toolbar:
        ASSERT_TRUE(main.GetToolBar()->IsButtonEnabled(MainFrame::ID_FILE_CLOSE));
        main.GetToolBar()->Click(MainFrame::ID_FILE_CLOSE);
        break;
    case CloseBy::Box:
        ClickAt(*frame, POINT{frame->GetClientRect().right - FrameMetrics::kFrameBorder - 8, FrameMetrics::kFrameBorder + 8});
        break;
    case CloseBy::FileMenu:
        ASSERT_TRUE(main.GetMenuBar()->PickItem(MainFrame::ID_FILE_CLOSE)) << "File > Close in the menu row";
        break;
    }
    // The close may be under way only as a posted message when the click or the pick returns. The
    // messages are run before the window is looked for.
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_FALSE(platform::Window::IsWindow(closed));
}

// The screen in use, as the main frame's commands and its toolbar find it.
void ExpectInUse(MainFrame& main, ImageChildFrame* frame) {
    // Beyond the three places that know the active frame, the toolbar has to offer Toggle Zoom for
    // it. The button is looked at after an update, since that is what enables it.
    ExpectActive(main, frame);
    main.UpdateCommandStates();
    EXPECT_TRUE(main.GetToolBar()->IsButtonEnabled(TovrikView::ID_TOGGLE_ZOOM));
}

void ExpectNoneInUse(MainFrame& main) {
    // With no image in use, the main frame names itself as the active frame and not null. The zoom
    // button has to be disabled then, which is the sign for the user that the command has nothing
    // to act on.
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), nullptr);
    EXPECT_EQ(main.GetActiveFrame(), &main);
    main.UpdateCommandStates();
    EXPECT_FALSE(main.GetToolBar()->IsButtonEnabled(TovrikView::ID_TOGGLE_ZOOM));
}

// A close of the screen in use hands it on as the desktop's MDI does: to the shown screen the user
// had in front before it; with only caption bars left, inside the image area, to the bar in front
// (a window system activates no minimised window of its own). A tab in front that shows no screen
// leaves none in use, so Toggle Zoom zooms none it hides; back on the tab, its screen is in use
// again. `open` opens a screen of the current tab; tab 1 holds none.
void ExpectTheScreenInUseFollowsClosesAndTheTabInFront(MainFrame& main, bool floating,
                                                       const std::function<ImageChildFrame*(const char*)>& open) {
    for (const CloseCase& c : kCloseCases) {
        if (floating && c.mdiOnly)
            continue;
        SCOPED_TRACE(c.what);
        const auto [first, second, third] = OpenThreeFirstInUse(open);
        ASSERT_TRUE(first && second && third);
        ASSERT_NO_FATAL_FAILURE(CloseActiveScreen(main, c.by));
        ExpectInUse(main, second);
        // The third screen is made a bar before the second is closed, so no shown screen is left
        // to take over. In the main frame the bar becomes the screen in use; in floating mode
        // there is none in use until the user brings a window back.
        third->ShowMinimized();
        ASSERT_NO_FATAL_FAILURE(CloseActiveScreen(main, c.by));
        if (floating)
            ExpectNoneInUse(main);
        else
            ExpectInUse(main, third);
        third->DestroyWindow();
        ExpectNoneInUse(main);
    }

    ImageChildFrame* frame = open("Quotes");
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TovrikView*>(frame->GetView());
    ASSERT_NE(view, nullptr);
    // The rectangle and the preset are compared after the command was sent with the hidden tab
    // behind. An unchanged preset of 0 shows that the zoom did not act on a screen the user cannot
    // see. Back on the first tab, the same screen must be in use without being activated again.
    const RECT shown = frame->GetWindowRect();
    WorkspaceManager& workspaces = *BaseApp::Get()->GetWorkspaceManager();
    ASSERT_TRUE(workspaces.SwitchToTab(1));
    ASSERT_FALSE(frame->IsWindowVisible());
    ExpectNoneInUse(main);
    main.SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_EQ(view->GetZoomPreset(), 0);
    EXPECT_EQ(frame->GetWindowRect(), shown);
    ASSERT_TRUE(workspaces.SwitchToTab(0));
    ExpectInUse(main, frame);
    frame->DestroyWindow();
}

TEST_F(ImageViewFrameTest, TheScreenInUseFollowsClosesAndTheTabInFront) {
    // The three presets are all plain zoom factors, with no maximised or minimised one among them.
    // If the toggle did reach the hidden screen, its frame would be refitted and both its preset
    // and its rectangle would differ.
    SetPresets(1.0, 2.0, 3.0);
    ExpectTheScreenInUseFollowsClosesAndTheTabInFront(*frame_, false, [&](const char* title) { return OpenScreenOnTab(title); });
}

TEST_F(FloatingImagesTest, TheScreenInUseFollowsClosesAndTheTabInFront) {
    ExpectTheScreenInUseFollowsClosesAndTheTabInFront(*frame_, true, [&](const char* title) { return OpenScreenOnTab(title); });
}

// The toolbar and the keys belong to the main frame; their image commands reach the floating
// frame the user works with.
TEST_F(FloatingFrameTest, TheMainFramesImageCommandsReachTheActiveFloatingFrame) {
    TovrikDocTemplate images{[] { return std::make_unique<TovrikImageView>(); }};
    ImageChildFrame* first = images.OpenImage(frame_, RECT{100, 100, 400, 300}, "First");
    ImageChildFrame* second = images.OpenImage(frame_, RECT{500, 100, 800, 300}, "Second");
    ASSERT_NE(dynamic_cast<FloatingChildFrame*>(second), nullptr);
    // The screen opened last is the active one at first. Activating the first one must redirect
    // the main frame's commands, and the zoom preset on its view shows that the command sent to
    // the main frame arrived there and not at the second.
    EXPECT_EQ(frame_->GetActiveFrame(), second);
    first->Activate();
    ASSERT_EQ(frame_->GetActiveFrame(), first);
    auto* view = dynamic_cast<TovrikImageView*>(first->GetView());
    ASSERT_NE(view, nullptr);
    view->SetDisplayFieldList(std::make_unique<FieldList>(42), nullptr);
    view->GetDisplayFieldList()->GetRootField().SetRect(0, 0, 200, 100);
    frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_EQ(view->GetZoomPreset(), 1);
}

TEST_F(FloatingFrameTest, AZoomPresetRestoresAMaximizedFloatingFrameAndMinimizingIsAPreset) {
    TovrikDocTemplate images{[] { return std::make_unique<TovrikImageView>(); }};
    ImageChildFrame* frame = images.OpenImage(frame_, RECT{100, 100, 400, 300}, "Floating");
    ASSERT_NE(dynamic_cast<FloatingChildFrame*>(frame), nullptr);
    auto* view = dynamic_cast<TovrikImageView*>(frame->GetView());
    ASSERT_NE(view, nullptr);
    view->SetDisplayFieldList(std::make_unique<FieldList>(42), nullptr);
    view->GetDisplayFieldList()->GetRootField().SetRect(0, 0, 200, 100);
    WorkstationSettings settings;
    settings.CopyFrom(app_.GetWorkspaceManager()->GetSettings());
    settings.ZoomFactor1 = 1.5;
    settings.ZoomFactor2 = -2.0;
    app_.GetWorkspaceManager()->SaveSettings(settings);

    // Here the window system has zoomed the frame, without a preset. The first toggle goes to
    // preset 1, a zoom of 1.5, and has to bring the frame out of the zoomed state before it can
    // size it. The second goes to -2.0 and minimises. The command is sent to the frame itself, as
    // when its window has the keys.
    platform::ShowMaximized(*frame);
    ASSERT_TRUE(frame->IsZoomed());
    frame->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_FALSE(frame->IsZoomed());
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.5);
    frame->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0);
    EXPECT_TRUE(frame->IsIconic());
    frame->ShowRestored();
}

// ---- The layout designer's menu and keys ----

// An image of three fields in a column in edit mode, as the frame's Edit Mode item puts it there.
class DesignerMenuTest : public ImageModesTest {
protected:
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        WriteProfileString("Defaults", nullptr, nullptr);
        ImageModesTest::TearDown();
    }
    TovrikImageView* OpenDesigner() {
        TovrikImageView* view = OpenImageView(RECT{100, 80, 400, 300});
        if (!view)
            return nullptr;
        // Two more fields below the first, so the list order is 10, 20, 30 from top to bottom.
        // They are added while the view already owns the list, and edit mode comes last, so the
        // designer starts with the complete image.
        BaseField::Create(FT_STRING, kSecond, view->GetDisplayFieldList())->SetRect(10, 40, 100, 16);
        BaseField::Create(FT_STRING, kThird, view->GetDisplayFieldList())->SetRect(10, 70, 100, 16);
        FrameOf(*view).SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
        return view;
    }
    // The ids in the order of the list. The move commands of the designer change this order and
    // not the places of the fields, so it is what the tests compare.
    static std::vector<int32_t> ListOrder(TovrikImageView& view) {
        std::vector<int32_t> ids;
        for (int i = 0; i < view.GetDisplayFieldList()->GetFieldCount(); ++i)
            ids.push_back(view.GetDisplayFieldList()->GetFieldAt(i)->GetId());
        return ids;
    }
    // Replaces the selection instead of adding to it, so the next command acts on this one field
    // only. The field has to be in the list, as the result of the search is added unchecked.
    static void Select(TovrikImageView& view, int32_t id) {
        FieldSelection& selection = *view.GetBaseDoc()->GetSelection();
        selection.Clear();
        selection.Add(view.GetDisplayFieldList()->FindField(id));
    }
    // Returns whether the menu offered the item, and runs the messages before that, so the command
    // has been carried out when the caller looks at the image.
    bool Pick(int command) {
        const bool picked = frame_->GetMenuBar()->PickItem(static_cast<platform::UINT>(command));
        platform::GuiApplication::ProcessPendingMessages();
        return picked;
    }

    static constexpr int32_t kSecond = 20;
    static constexpr int32_t kThird = 30;
};

TEST_F(DesignerMenuTest, TheDesignerMenuAndItsKeysWorkOnTheImageInEditMode) {
    namespace cmd = DesignerCommand;
    TovrikImageView* view = OpenDesigner();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsEditMode());
    platform::MenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame_->GetMenu(), &MainFrame::DesignerMenu());
    EXPECT_EQ(bar->GetTitles(), (std::vector<std::string>{"&General", "&Align", "&Space ", "Si&ze", "&Tab Order"}));
    const std::vector<int32_t> listed{kTextField, kSecond, kThird};
    const std::vector<int32_t> thirdUp{kTextField, kThird, kSecond};

    // Field 30 is last in the list; one step up gives 10, 30, 20 and one step down the old order
    // again. The key pressed afterwards does the step up once more, so the list is 10, 30, 20 from
    // there on, which the shift further down starts from.
    Select(*view, kThird);
    EXPECT_TRUE(Pick(cmd::ID_MOVE_SELECTION_UP));
    EXPECT_EQ(ListOrder(*view), thirdUp);
    EXPECT_TRUE(Pick(cmd::ID_MOVE_SELECTION_DOWN));
    EXPECT_EQ(ListOrder(*view), listed);
    // Its key as the window system brings it: the frame's shortcuts see it first.
    ctrlHeld = altHeld = true;
    // Ctrl and Alt are given twice: with the key press, as the window system would send them, and
    // through the key reader for code that asks for the state of the keyboard. Both are released
    // right after, so that later clicks and keys are plain ones.
    platform::ScriptedInput::PressKeyCombination(*view, platform::VK_UP,
                                                 platform::ScriptedInput::kControl | platform::ScriptedInput::kAlt);
    ctrlHeld = altHeld = false;
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(ListOrder(*view), thirdUp);

    EXPECT_FALSE(bar->IsItemChecked(cmd::ID_EDIT_TAB_ORDER));
    EXPECT_TRUE(Pick(cmd::ID_EDIT_TAB_ORDER));
    EXPECT_TRUE(view->IsTabOrderMode());
    EXPECT_TRUE(bar->IsItemChecked(cmd::ID_EDIT_TAB_ORDER));
    EXPECT_TRUE(Pick(cmd::ID_EDIT_TAB_ORDER));
    EXPECT_FALSE(view->IsTabOrderMode());
    EXPECT_FALSE(bar->IsItemChecked(cmd::ID_EDIT_TAB_ORDER));

    // Default Values: the image's field defaults cannot be changed there; the gap given is the
    // one the view spaces with from then on.
    std::string caption;
    std::vector<bool> enabled;
    // The script fills in the dialog and closes it with the Return key, since the pick waits until
    // it is closed. The cast to a reference throws if another window comes up, which fails the
    // test. The list of two booleans says that the field width is locked and the gap can be
    // edited.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<platform::TemplateDialog&>(window);
        caption = dialog.GetWindowText();
        for (int id : {DefaultSpacingDialog::IDC_WIDTH, DefaultSpacingDialog::IDC_XGAP})
            enabled.push_back(dialog.IsItemEnabled(id));
        dialog.SetItemText(DefaultSpacingDialog::IDC_XGAP, "30");
        platform::ScriptedInput::PressKey(dialog, platform::VK_RETURN);
    });
    EXPECT_TRUE(Pick(cmd::ID_DEFAULT_VALUES));
    EXPECT_EQ(caption, "Default Values");
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(view->GetDefaultSpacing().xGap, 30);

    // Shift Selection: the Move Selection dialog, two places down.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<platform::TemplateDialog&>(window);
        caption = dialog.GetWindowText();
        const RECT down = dialog.GetItemRect(MoveSelDlg::IDC_DOWN);
        // The click goes to the left part of the Down item at half its height, and the count is
        // set to 2. From 10, 30, 20 with field 10 selected, two places down gives 30, 20, 10.
        platform::ScriptedInput::Click(dialog, POINT{down.left + 5, (down.top + down.bottom) / 2});
        dialog.SetItemText(MoveSelDlg::IDC_COUNT, "2");
        platform::ScriptedInput::PressKey(dialog, platform::VK_RETURN);
    });
    Select(*view, kTextField);
    EXPECT_TRUE(Pick(cmd::ID_SHIFT_SELECTION));
    EXPECT_EQ(caption, "Move Selection");
    EXPECT_EQ(ListOrder(*view), (std::vector<int32_t>{kThird, kSecond, kTextField}));
    platform::ModalLoop::SetScript(nullptr);

    // Out of edit mode the menu goes, and the commands do nothing.
    FrameOf(*view).SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
    ASSERT_FALSE(view->IsEditMode());
    EXPECT_NE(frame_->GetMenu(), &MainFrame::DesignerMenu());
    EXPECT_FALSE(frame_->IsCommandEnabled(cmd::ID_MOVE_SELECTION_UP));
    // This goes past the menu straight to the main frame, as a key or a stray command might. The
    // order has to be the one from before, so the command is refused and not merely hidden along
    // with its menu.
    frame_->SendMessage(platform::WM_COMMAND, cmd::ID_MOVE_TO_BACK);
    EXPECT_EQ(ListOrder(*view), (std::vector<int32_t>{kThird, kSecond, kTextField}));
}

// In floating mode the main frame, and the menu with it, is hidden: the keys the menu names reach
// the image in its own window, and so do the commands the toolbar's window hands on.
class FloatingDesignerTest : public DesignerMenuTest {
protected:
    // Floating mode and the desktop size are set before the base SetUp starts the program, in the
    // same way as in FramesOfModeTest. This fixture cannot derive from that one, because it needs
    // the helpers of DesignerMenuTest.
    void SetUp() override {
        platform::SetDesktopRectForTesting(&desktop_);
        WriteProfileInt("", "FloatingMode", 1);
        DesignerMenuTest::SetUp();
    }
    void TearDown() override {
        DesignerMenuTest::TearDown();
        platform::SetDesktopRectForTesting(nullptr);
    }

    const RECT desktop_{0, 0, 1280, 1024};
};

TEST_F(FloatingDesignerTest, TheDesignersKeysAndCommandsReachTheImageInItsOwnWindow) {
    TovrikImageView* view = OpenDesigner();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dynamic_cast<FloatingChildFrame*>(&FrameOf(*view)), nullptr);
    ASSERT_TRUE(view->IsEditMode());
    Select(*view, kThird);
    ctrlHeld = altHeld = true;
    // The key is sent to the view's own window, as the main frame with its menu is hidden here. No
    // messages need to be run in between, and the step up must show in the list at once. The
    // command after it takes the other way, through the main frame, and undoes the step.
    platform::ScriptedInput::PressKeyCombination(*view, platform::VK_UP,
                                                 platform::ScriptedInput::kControl | platform::ScriptedInput::kAlt);
    ctrlHeld = altHeld = false;
    EXPECT_EQ(ListOrder(*view), (std::vector<int32_t>{kTextField, kThird, kSecond}));
    frame_->SendMessage(platform::WM_COMMAND, DesignerCommand::ID_MOVE_SELECTION_DOWN);
    EXPECT_EQ(ListOrder(*view), (std::vector<int32_t>{kTextField, kSecond, kThird}));
    // Edit mode is left here, while the box handler from SetUp can still answer the question about
    // saving. Closing a frame that is in edit mode asks the same question, and after TearDown
    // there is no handler of the test left to answer it.
    FrameOf(*view).SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_EDIT_MODE, 0);
}

} // namespace
} // namespace TheTovrik
