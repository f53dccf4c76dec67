/*
 * Exercises the design mode of a view: selecting fields by click or rubber band, moving them by
 * Shift drag or arrow key, sizing them by their handles, and drawing handles and the nearest-field
 * guide. The fixture ties a frame, a view and a document together and feeds pointer and key events
 * straight to the view's design handlers, then reads back the selection, the field rectangles and
 * the view's state. The view owns the field list, the document reaches that list through the view,
 * and the selection is reached through the document. The closing tests drive the two trackers
 * alone, without a window.
 */
#include "../common/ReferencePicture.h"
#include "ViewsTestSupport.h"
#include "fields/DragLine.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/DC.h"
#include "platform/gui/GuiApplication.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/ResizeTracker.h"
#include "views/RubberBandTracker.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::testing {
namespace {

using platform::POINT;
using platform::RECT;
using platform::VK_CONTROL;
using platform::VK_SHIFT;

// A document whose designer list is the list its view shows, counting the change hook.
class DesignTestDoc : public BaseDoc {
public:
    // Setting view to null makes the document report no field list, which a test below uses to cut
    // the designer off from its fields in the middle of an interaction.
    FieldList* GetFieldList() override { return view ? view->GetDisplayFieldList() : nullptr; }
    void BeginLayoutChange() override { ++changes; }

    BaseView* view = nullptr;
    int changes = 0;
};

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, RECT{10, 10, 510, 410}, "frame", true));
        ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 100, 100}, "view", true));
        frame.SetActiveView(&view);
        frame.RecalcLayout();
        auto owned = std::make_unique<FieldList>(1);
        // The raw pointer is taken before ownership moves into the view a few lines down. It stays
        // usable as long as the view keeps this list, so a test that installs another list has to
        // repoint it.
        list = owned.get();
        list->GetRootField().SetRect(0, 0, 400, 300);
        view.SetDisplayFieldList(std::move(owned), nullptr);
        // GetFieldList answers null until this is set, so it comes before the view is given the
        // document.
        document.view = &view;
        view.SetDocument(&document);
        view.SetTrackerWindow(&view);
        platform::GuiApplication::ProcessPendingMessages();
        // Both the current and the previous selection are emptied once the pending messages have
        // run, so each test starts with nothing selected.
        Selection().Clear();
        document.GetPreviousSelection()->Clear();
    }
    // Key state, cursor and DragLineRect live outside the fixture and would carry over into the
    // next test. A Control key left held, for example, would turn a later plain band into a
    // toggling one.
    void TearDown() override {
        HoldKey(VK_SHIFT, false);
        HoldKey(VK_CONTROL, false);
        Selection().Clear();
        platform::SetCursor(platform::CursorShape::Arrow);
        DragLineRect = RECT{};
        platform::GuiApplication::ProcessPendingMessages();
    }

    FieldSelection& Selection() { return *document.GetSelection(); }
    // Fields are added in the order given, and the last one becomes the current field. Select({a,
    // b}) therefore leaves b current.
    void Select(std::initializer_list<BaseField*> fields) {
        Selection().Clear();
        for (BaseField* field : fields)
            Selection().Add(field);
    }
    // No move is sent between press and release, so a test that needs a hovered handle calls
    // OnDesignMouseMove itself first.
    void Click(int x, int y) {
        view.OnDesignMouseDown(0, x, y);
        view.OnDesignMouseUp(0, x, y);
    }
    // The move and the release use the same end point. Tests that check whether the release
    // applies its own position call the handlers separately with different points.
    void Drag(int x0, int y0, int x1, int y1) {
        view.OnDesignMouseDown(0, x0, y0);
        view.OnDesignMouseMove(0, x1, y1);
        view.OnDesignMouseUp(0, x1, y1);
    }
    // Copies the selection in its own order, so comparing with a vector checks order as well as
    // membership. Entries that have become null are copied as null.
    std::vector<BaseField*> Selected() {
        std::vector<BaseField*> fields;
        for (int i = 0; i < Selection().GetCount(); ++i)
            fields.push_back(Selection().GetAt(i));
        return fields;
    }

    TestFrame frame;
    TestView view;
    DesignTestDoc document;
    FieldList* list = nullptr;
};

TEST_F(DesignerTest, AClickSelectsTheFieldUnderItAndOnEmptyGroundNothing) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    // The coordinates here are client points, and they equal the fields' logical coordinates just
    // because the zoom is 1.
    ASSERT_EQ(view.GetZoom(), 1.0);
    Click(20, 20);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{a});
    Click(120, 20);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{b});
    EXPECT_EQ(Selection().GetCurrent(), b);
    Click(300, 200);
    EXPECT_EQ(Selection().GetCount(), 0);
    EXPECT_FALSE(view.IsRubberBandActive());
    // Each of the three clicks announces one layout change, including the last, which merely
    // empties the selection.
    EXPECT_EQ(document.changes, 3);
    EXPECT_TRUE(view.IsPropertiesDirty());
}

TEST_F(DesignerTest, AClickOnAStackKeepsTheSelectedLowerField) {
    ProbeField* lower = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* upper = AddField(*list, 2, RECT{20, 15, 70, 35});
    // The point (30, 20) lies in both fields. With nothing selected the upper one is taken; once
    // the lower one is selected, the same click leaves it selected.
    Click(30, 20);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{upper});
    Select({lower});
    Click(30, 20);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{lower});
}

TEST_F(DesignerTest, ARubberBandSelectsWhatItTouchesAndCtrlToggles) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    ProbeField* c = AddField(*list, 3, RECT{10, 100, 60, 130});
    // Touching is enough: the band ends at x = 105, which covers a fully but reaches just 5 units
    // into b, whose left edge is 100.
    Drag(5, 5, 105, 25);
    EXPECT_EQ(Selected(), (std::vector<BaseField*>{a, b}));
    EXPECT_FALSE(view.GetRubberBandTracker().IsTracking());
    EXPECT_EQ(view.GetRubberBandTracker().GetRect(), (RECT{5, 5, 105, 25}));
    HoldKey(VK_CONTROL, true);
    // The band spans (20, 25)-(55, 110), drawn from right to left. It touches a, which was
    // selected and drops out, and c, which was not and comes in; b is outside and stays selected.
    Drag(55, 25, 20, 110);
    EXPECT_EQ(Selected(), (std::vector<BaseField*>{b, c}));
    EXPECT_EQ(Selection().GetCurrent(), c);
}

TEST_F(DesignerTest, ABandOfTwoPixelsIsAClick) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    AddField(*list, 2, RECT{60, 10, 100, 30});
    // The press at x = 61 is over field 2 and the release at x = 59 is over a. A real band would
    // touch both, so getting a alone shows that two pixels of travel count as a click at the
    // release point.
    Drag(61, 20, 59, 22);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{a});
}

TEST_F(DesignerTest, ShiftDragFromAnUnselectedFieldMovesTheWholeSelection) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    ProbeField* c = AddField(*list, 3, RECT{10, 100, 60, 130});
    Select({a, b});
    HoldKey(VK_SHIFT, true);
    // The press lands on c, which is not selected. It serves as a grip for moving a and b, while c
    // itself neither moves nor joins the selection.
    view.OnDesignMouseDown(0, 20, 110);
    EXPECT_TRUE(view.IsMoveActive());
    // Each offset is the field's left-top minus the press point: a gives (10 - 20, 10 - 110) =
    // (-10, -100) and b gives (100 - 20, 10 - 110) = (80, -100).
    EXPECT_EQ(view.GetDragOffsets(), (std::vector<std::pair<int, int>>{{-10, -100}, {80, -100}}));
    view.OnDesignMouseMove(0, 25, 120);
    EXPECT_EQ(a->GetRect(), (RECT{15, 20, 65, 40}));
    // The release applies its own point rather than keeping the last move: a lands at (30 - 10,
    // 130 - 100) = (20, 30).
    view.OnDesignMouseUp(0, 30, 130);
    EXPECT_FALSE(view.IsMoveActive());
    EXPECT_EQ(a->GetRect(), (RECT{20, 30, 70, 50}));
    EXPECT_EQ(b->GetRect(), (RECT{110, 30, 160, 50}));
    EXPECT_EQ(c->GetRect(), (RECT{10, 100, 60, 130}));
    EXPECT_EQ(Selected(), (std::vector<BaseField*>{a, b}));
}

TEST_F(DesignerTest, ShiftDragFromASelectedFieldFirstSelectsOnlyTheTopmostField) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    Select({a, b});
    HoldKey(VK_SHIFT, true);
    // Pressing on a field that is already selected narrows the selection to that field, so the 5
    // units of travel move b from 100 to 105 and leave a alone.
    view.OnDesignMouseDown(0, 110, 20);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{b});
    view.OnDesignMouseUp(0, 115, 20);
    EXPECT_EQ(b->GetLeft(), 105);
    EXPECT_EQ(a->GetLeft(), 10);
}

TEST_F(DesignerTest, AHandleUnderThePointerIsHoveredAndDraggingItResizesTheField) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    Select({a});
    // The move has to come first, because it records the hovered handle that the following press
    // grabs. (61, 31) is one unit off the right-bottom corner (60, 30).
    view.OnDesignMouseMove(0, 61, 31);
    EXPECT_EQ(view.GetHoveredHandleField(), a);
    EXPECT_EQ(view.GetHoveredHandle(), 7);
    EXPECT_EQ(platform::GetCursor(), platform::CursorShape::SizeNWSE);
    view.OnDesignMouseDown(0, 61, 31);
    EXPECT_TRUE(view.IsResizeActive());
    view.OnDesignMouseMove(0, 81, 41);
    // The one-unit grab offset is kept, so a release at (91, 51) puts the corner at (90, 50).
    view.OnDesignMouseUp(0, 91, 51);
    EXPECT_FALSE(view.IsResizeActive());
    EXPECT_EQ(a->GetRect(), (RECT{10, 10, 90, 50}));
    EXPECT_EQ(platform::GetCursor(), platform::CursorShape::Arrow);
    view.OnDesignMouseMove(0, 200, 200);
    EXPECT_EQ(view.GetHoveredHandleField(), nullptr);
}

TEST_F(DesignerTest, WithTwoOverlappingSelectedFieldsTheLaterOnesHandleWins) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{10, 10, 80, 30});
    // Both fields share the left-top corner. b was added to the list after a but is selected
    // before it, and it is b that gets the handle.
    Select({b, a});
    POINT point{11, 9};
    EXPECT_EQ(view.FindHandleAt(point), b);
    // FindHandleAt also writes to its argument: the point is snapped from (11, 9) to the handle's
    // centre.
    EXPECT_EQ(point, (POINT{10, 10}));
    EXPECT_EQ(view.GetHoveredHandle(), 0);
}

// A handle reaches from 3 below its centre up to, but not including, 3 above it. Around x = 10
// that is 7 to 12, so (12, 12) still hits handle 0 while (13, 10) falls to handle 1. (21, 12) lies
// within handles 2, 4 and 7, and 2 wins.
TEST_F(DesignerTest, HandlesAreTestedCornersFirstAndRightAndBottomAreExclusive) {
    struct Case {
        POINT point;
        bool hit;
        int handle;
        POINT centre;
    };
    // Rectangle (10, 10)-(20, 14): corners and middles overlap, so the order decides.
    const Case cases[] = {
        {{7, 7}, true, 0, {10, 10}},  {{12, 12}, true, 0, {10, 10}}, {{13, 10}, true, 1, {15, 10}},
        {{9, 16}, true, 5, {10, 14}}, {{21, 9}, true, 2, {20, 10}},  {{22, 16}, true, 7, {20, 14}},
        {{16, 7}, true, 1, {15, 10}}, {{16, 15}, true, 6, {15, 14}}, {{21, 12}, true, 2, {20, 10}},
        {{23, 12}, false, 0, {}},     {{7, 12}, true, 0, {10, 10}},  {{30, 30}, false, 0, {}},
    };
    for (const Case& c : cases) {
        POINT point = c.point;
        EXPECT_EQ(view.HitHandle(point, 10, 10, 20, 14), c.hit) << c.point.x << "," << c.point.y;
        if (c.hit) {
            EXPECT_EQ(view.GetHoveredHandle(), c.handle) << c.point.x << "," << c.point.y;
            EXPECT_EQ(point, c.centre);
        }
    }
    // On a rectangle this large the handles no longer overlap, so the left and right middles,
    // which the corners hide in the small one, can be reached.
    POINT wide{61, 22};
    ASSERT_TRUE(view.HitHandle(wide, 0, 0, 60, 40));
    EXPECT_EQ(view.GetHoveredHandle(), 4);
    POINT left{2, 19};
    ASSERT_TRUE(view.HitHandle(left, 0, 0, 60, 40));
    EXPECT_EQ(view.GetHoveredHandle(), 3);
}

TEST_F(DesignerTest, ShiftedArrowKeysMoveByTheDefaultOffsetsTimesTheRepeatCount) {
    ProbeField* a = AddField(*list, 1, RECT{400, 100, 450, 120});
    Select({a});
    HoldKey(VK_SHIFT, true);
    // Three repeats take the left edge from 400 to 4, which is 132 per repeat. The Down key below
    // moves 63 in three repeats, or 21 each. Without Shift the step is 1 per repeat.
    view.OnDesignKeyDown(platform::VK_LEFT, 3, 0);
    EXPECT_EQ(a->GetRect(), (RECT{4, 100, 54, 120}));
    view.OnDesignKeyDown(platform::VK_DOWN, 3, 0);
    EXPECT_EQ(a->GetRect(), (RECT{4, 163, 54, 183}));
    HoldKey(VK_SHIFT, false);
    view.OnDesignKeyDown(platform::VK_RIGHT, 1, 0);
    view.OnDesignKeyDown(platform::VK_UP, 2, 0);
    EXPECT_EQ(a->GetRect(), (RECT{5, 161, 55, 181}));
    view.OnDesignKeyDown('A', 1, 0);
    EXPECT_EQ(a->GetRect(), (RECT{5, 161, 55, 181}));
    EXPECT_EQ(view.GetRefreshDelay(), 250u);
    // Four arrow presses make four changes. The repeat count does not multiply them, and the
    // letter key adds none.
    EXPECT_EQ(document.changes, 4);
}

TEST_F(DesignerTest, TheGuideRunsFromTheMovedFieldToTheNearestOther) {
    ProbeField* moved = AddField(*list, 1, RECT{10, 10, 60, 30});
    AddField(*list, 2, RECT{100, 80, 150, 100});
    AddField(*list, 3, RECT{300, 200, 350, 220});
    AddField(*list, 900000, RECT{95, 75, 99, 79});
    view.SetNearestFieldGuide(true);
    Select({moved});
    HoldKey(VK_SHIFT, true);
    view.OnDesignMouseDown(0, 20, 20);
    view.OnDesignMouseMove(0, 180, 60);
    // Moved to (170, 50): field 2's right-top corner is nearest; its top is nearer than its bottom.
    EXPECT_TRUE(BaseView::IsGuideVisible());
    // DragLineRect holds a line's start and end, not a normalised rectangle, so left may exceed
    // right. It starts at the moved field's left-top and ends at the chosen corner of the other
    // field.
    EXPECT_EQ(DragLineRect, (RECT{170, 50, 150, 80}));
    EXPECT_EQ(moved->GetRect(), (RECT{170, 50, 220, 70}));
    view.OnDesignMouseMove(0, 20, 150);
    // The field is now at (10, 140). Field 2's left edge is 90 away against 140 for its right, and
    // its bottom 40 away against 60 for its top, so the line ends at (100, 100).
    EXPECT_EQ(DragLineRect, (RECT{10, 140, 100, 100}));
    view.OnDesignMouseUp(0, 20, 150);
}

TEST_F(DesignerTest, WithoutAnotherFieldTheGuideStaysCleared) {
    ProbeField* moved = AddField(*list, 1, RECT{10, 10, 60, 30});
    view.ShowNearestFieldGuide(moved, 0, 0, 0, 0);
    EXPECT_EQ(DragLineRect, RECT{});
    // An empty rectangle is the answer for "no other field", so callers must not read it as a
    // field at the origin.
    EXPECT_EQ(view.FindNearestFieldRect(5, 5), RECT{});
}

TEST_F(DesignerTest, SelectionHandlesUseTheMajorBrushForTheCurrentField) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    // b is added last and so is the current field, which is why its handle is expected in colour
    // 29 and a's in colour 30.
    Select({a, b});
    auto bitmap = platform::Bitmap::CreateCompatible(200, 60);
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    view.SetDotGrid(true, 40, 40);
    view.PaintSelectionHandles(dc.get());
    const ColorManager& colors = ColorManager::Instance();
    // Inside the handle at b's left-top corner (top widened by one) and at a's.
    EXPECT_EQ(dc->GetPixel(100, 9), colors.GetColor(29));
    EXPECT_EQ(dc->GetPixel(10, 9), colors.GetColor(30));
    EXPECT_EQ(dc->GetPixel(97, 6), colors.GetColor(31));
    EXPECT_EQ(dc->GetPixel(50, 50), platform::COLORREF{0x808080});
    view.SetDotGrid(false, 0, 0);
    dc->SelectBitmap(nullptr);
}

TEST_F(DesignerTest, WithoutADocumentFieldListOnlyAResizeEnds) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    Select({a});
    view.OnDesignMouseMove(0, 10, 10);
    ASSERT_EQ(view.GetHoveredHandleField(), a);
    // From here the document has no field list, although the view still shows one and the handle
    // is still hovered. The resize goes through regardless: the corner was grabbed exactly, so the
    // release at (5, 5) becomes the new left-top.
    document.view = nullptr;
    view.OnDesignMouseDown(0, 10, 10);
    view.OnDesignMouseUp(0, 5, 5);
    EXPECT_EQ(a->GetRect(), (RECT{5, 5, 60, 30}));
    view.OnDesignMouseMove(0, 200, 200);
    EXPECT_EQ(view.GetHoveredHandleField(), nullptr);
    view.OnDesignMouseDown(0, 200, 200);
    EXPECT_TRUE(view.IsRubberBandActive());
    EXPECT_TRUE(view.HasMouseCapture());
    // Ending the band must still stop tracking and release the mouse capture. The selection stays
    // as it was, whereas with a list a click on empty ground clears it.
    view.OnDesignMouseUp(0, 200, 200);
    EXPECT_FALSE(view.IsRubberBandActive());
    EXPECT_FALSE(view.GetRubberBandTracker().IsTracking());
    EXPECT_FALSE(view.HasMouseCapture());
    EXPECT_EQ(Selected(), std::vector<BaseField*>{a});
    // This is exactly a's right-bottom corner and a is still selected, yet without a document list
    // no handle is found.
    POINT point{60, 30};
    EXPECT_EQ(view.FindHandleAt(point), nullptr);
}

TEST_F(DesignerTest, AHoveredFieldRemovedFromTheListStartsNoResize) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    Select({a});
    view.OnDesignMouseMove(0, 10, 10);
    ASSERT_EQ(view.GetHoveredHandleField(), a);
    Selection().Clear();
    // RemoveField takes the field out of the list without destroying it, so the test deletes it.
    // The selection is cleared beforehand so that it does not hold the deleted field.
    ASSERT_TRUE(list->RemoveField(a));
    delete a;
    // The press falls where the handle was. The view must notice that the hovered field has left
    // the list before using it; the press then starts a band and the hover is reset.
    view.OnDesignMouseDown(0, 10, 10);
    EXPECT_FALSE(view.IsResizeActive());
    EXPECT_TRUE(view.IsRubberBandActive());
    EXPECT_EQ(view.GetHoveredHandleField(), nullptr);
    view.OnDesignMouseUp(0, 10, 10);
}

// The designer at a zoom: the view is as wide as the zoomed image, so sizing keeps the zoom.
class DesignerZoomTest : public DesignerTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        list->SetZoom(GetParam());
        // The zoom is set on the list first, then the frame is fitted to the enlarged image and
        // the resulting messages are run. The assertion confirms that this sizing did not alter
        // the zoom.
        view.FitFrameToImage(0);
        platform::GuiApplication::ProcessPendingMessages();
        ASSERT_DOUBLE_EQ(view.GetZoom(), GetParam());
    }
    // The client point where a logical point shows.
    int D(int logical) const { return static_cast<int>(logical * GetParam()); }
};

TEST_P(DesignerZoomTest, AHandleIsGrabbedWhereItIsDrawn) {
    ProbeField* a = AddField(*list, 1, RECT{20, 20, 60, 40});
    Select({a});
    struct Case {
        int x, y;
        int handle;
    };
    const Case cases[] = {{20, 20, 0}, {40, 20, 1}, {60, 20, 2}, {20, 30, 3},
                          {60, 30, 4}, {20, 40, 5}, {40, 40, 6}, {60, 40, 7}};
    for (const Case& c : cases) {
        view.OnDesignMouseMove(0, D(c.x), D(c.y));
        EXPECT_EQ(view.GetHoveredHandleField(), a) << c.handle;
        EXPECT_EQ(view.GetHoveredHandle(), c.handle);
    }
    // The middle of the field carries no handle, so moving there must drop the hover left by the
    // last case.
    view.OnDesignMouseMove(0, D(40), D(30));
    EXPECT_EQ(view.GetHoveredHandleField(), nullptr);
}

TEST_P(DesignerZoomTest, DraggingAHandleSizesByWhatThePointerTravelledOnTheScreen) {
    ProbeField* a = AddField(*list, 1, RECT{20, 20, 60, 40});
    Select({a});
    view.OnDesignMouseMove(0, D(60), D(40));
    ASSERT_EQ(view.GetHoveredHandle(), 7);
    view.OnDesignMouseDown(0, D(60), D(40));
    ASSERT_TRUE(view.IsResizeActive());
    // The position in between leaves no trace: the result follows from the grab point and the
    // release point alone.
    view.OnDesignMouseMove(0, D(70), D(44));
    view.OnDesignMouseUp(0, D(80), D(50));
    EXPECT_EQ(a->GetRect(), (RECT{20, 20, 80, 50}));

    view.OnDesignMouseMove(0, D(20), D(20));
    ASSERT_EQ(view.GetHoveredHandle(), 0);
    view.OnDesignMouseDown(0, D(20), D(20));
    // No move precedes this release, so the release has to do the sizing itself. At 1.5 the
    // pointer goes from 30 to 15 on the screen, which is 10 logical units.
    view.OnDesignMouseUp(0, D(10), D(16));
    EXPECT_EQ(a->GetRect(), (RECT{10, 16, 80, 50}));
}

TEST_P(DesignerZoomTest, AShiftDragMovesTheFieldWithThePointer) {
    ProbeField* a = AddField(*list, 1, RECT{20, 20, 60, 40});
    ProbeField* b = AddField(*list, 2, RECT{100, 20, 140, 40});
    AddField(*list, 3, RECT{20, 60, 60, 80});
    Select({a, b});
    HoldKey(VK_SHIFT, true);
    view.OnDesignMouseDown(0, D(30), D(70));
    // Offsets are kept in logical units, so they are the same at both zooms: a is (20 - 30, 20 -
    // 70) = (-10, -50).
    EXPECT_EQ(view.GetDragOffsets(), (std::vector<std::pair<int, int>>{{-10, -50}, {70, -50}}));
    view.OnDesignMouseMove(0, D(40), D(74));
    EXPECT_EQ(a->GetRect(), (RECT{30, 24, 70, 44}));
    view.OnDesignMouseUp(0, D(50), D(100));
    EXPECT_EQ(a->GetRect(), (RECT{40, 50, 80, 70}));
    EXPECT_EQ(b->GetRect(), (RECT{120, 50, 160, 70}));
}

TEST_P(DesignerZoomTest, ClicksAndBandsSelectWhatIsShownUnderThem) {
    ProbeField* a = AddField(*list, 1, RECT{20, 20, 60, 40});
    ProbeField* b = AddField(*list, 2, RECT{100, 20, 140, 40});
    Click(D(120), D(30));
    EXPECT_EQ(Selected(), std::vector<BaseField*>{b});
    Drag(D(10), D(10), D(70), D(50));
    EXPECT_EQ(Selected(), std::vector<BaseField*>{a});
}

INSTANTIATE_TEST_SUITE_P(Zooms, DesignerZoomTest, ::testing::Values(1.0, 1.5));

TEST_F(DesignerTest, AtZoomOneAndAHalfTheHandlesSitOnTheFieldAsShown) {
    ProbeField* a = AddField(*list, 1, RECT{20, 20, 60, 40});
    ProbeField* b = AddField(*list, 2, RECT{100, 20, 140, 40});
    list->SetZoom(1.5);
    view.FitFrameToImage(0);
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_DOUBLE_EQ(view.GetZoom(), 1.5);
    Select({a, b});
    auto picture = platform::Bitmap::CreateCompatible(240, 90);
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(picture.get());
    // The zoom must be set up on the DC before anything is painted, since fields and handles are
    // drawn in logical coordinates. The bitmap of 240 by 90 shows 160 by 60 logical units.
    view.OnPrepareDC(*dc);
    list->PaintBackground(*dc, nullptr);
    list->Paint(*dc);
    view.PaintSelectionHandles(dc.get());
    dc->SelectBitmap(nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/designer-handles-zoom-1.5.png"));
    // b's right-middle handle is drawn around (210, 45); the pointer there grabs it.
    view.OnDesignMouseMove(0, 212, 46);
    EXPECT_EQ(view.GetHoveredHandleField(), b);
    EXPECT_EQ(view.GetHoveredHandle(), 4);
}

TEST_F(DesignerTest, SelectedFieldsGoneWithANewDefinitionAreNeitherPaintedNorChanged) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 150, 30});
    Select({b, a});
    view.OnDesignMouseMove(0, 10, 10);
    ASSERT_EQ(view.GetHoveredHandleField(), a);
    // A new definition replaces the screen's fields while the designer still holds them.
    auto fresh = std::make_unique<FieldList>(1);
    // The fixture's pointer is switched to the new list, as the view is about to let go of the old
    // one. From the swap on, a and b must not be dereferenced.
    list = fresh.get();
    list->GetRootField().SetRect(0, 0, 400, 300);
    ProbeField* kept = AddField(*list, 3, RECT{200, 100, 260, 130});
    view.SetDisplayFieldList(std::move(fresh), nullptr);
    // The selection keeps its two entries but they turn null, so code that walks it has to check
    // each one.
    EXPECT_EQ(Selected(), (std::vector<BaseField*>{nullptr, nullptr}));
    EXPECT_EQ(Selection().GetCurrent(), nullptr);
    EXPECT_EQ(view.GetHoveredHandleField(), nullptr);

    auto bitmap = platform::Bitmap::CreateCompatible(200, 60);
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    view.PaintSelectionHandles(dc.get());
    dc->SelectBitmap(nullptr);
    // These calls all walk or use a selection made up of null entries and have to pass over them
    // without effect.
    view.InvalidateSelection();
    view.OffsetSelection(1, 1, 1, 1, 1);
    view.MoveSelectionToFront();
    view.RefreshPropertiesBar();
    POINT point{10, 10};
    EXPECT_EQ(view.FindHandleAt(point), nullptr);
    HoldKey(VK_SHIFT, true);
    // A Shift drag normally moves the selected fields; here there is nothing to move, and the one
    // field in the new list has to stay where it is.
    Drag(20, 20, 30, 30);
    HoldKey(VK_SHIFT, false);
    EXPECT_EQ(kept->GetRect(), (RECT{200, 100, 260, 130}));
    Click(210, 110);
    EXPECT_EQ(Selected(), std::vector<BaseField*>{kept});
}

TEST(RubberBandTrackerTest, TheRectangleSpansStartAndPointerInEitherDirection) {
    RubberBandTracker tracker;
    // Before Begin there is no start point, so tracking is ignored and does not switch the tracker
    // on.
    tracker.Track(5, 5);
    EXPECT_FALSE(tracker.IsTracking());
    tracker.Begin(50, 40);
    EXPECT_EQ(tracker.GetRect(), (RECT{50, 40, 50, 40}));
    tracker.Track(20, 70);
    EXPECT_EQ(tracker.GetRect(), (RECT{20, 40, 50, 70}));
    // End takes a final point of its own and the rectangle remains readable afterwards. With the
    // start at (50, 40), the release at (60, 10) flips the band to the other side and gives (50,
    // 10)-(60, 40).
    tracker.End(60, 10);
    EXPECT_EQ(tracker.GetRect(), (RECT{50, 10, 60, 40}));
    EXPECT_EQ(tracker.GetCurrentPoint(), (POINT{60, 10}));
    EXPECT_FALSE(tracker.IsTracking());
}

TEST(ResizeTrackerTest, AHandleDraggedPastTheOppositeEdgeWaitsForThePointerToComeBack) {
    ResizeTracker tracker;
    tracker.Begin(12, 15, RECT{10, 10, 50, 30}, 0);
    // The grab is 2 right of the left edge, so x = 55 would put that edge at 53, past the right
    // edge at 50. The rectangle is left unchanged instead of being turned inside out.
    tracker.Track(55, 15);
    EXPECT_EQ(tracker.GetRect(), (RECT{10, 10, 50, 30}));
    tracker.Track(42, 18);
    // The grab point was 2 right of the left edge; it still is.
    EXPECT_EQ(tracker.GetRect(), (RECT{40, 13, 50, 30}));
    tracker.End(42, 18);
    EXPECT_FALSE(tracker.IsTracking());
}

TEST(ResizeTrackerTest, EachHandleMovesItsOwnEdges) {
    struct Case {
        int handle;
        RECT expected;
    };
    const Case cases[] = {
        {0, {15, 17, 50, 30}}, {1, {10, 17, 50, 30}}, {2, {10, 17, 55, 30}}, {3, {15, 10, 50, 30}},
        {4, {10, 10, 55, 30}}, {5, {15, 10, 50, 37}}, {6, {10, 10, 50, 37}}, {7, {10, 10, 55, 37}},
    };
    for (const Case& c : cases) {
        ResizeTracker tracker;
        // The handle number, not the grab point, picks the edges. The pointer travels (5, 7), so
        // corner handles shift two edges, while 1 and 6 ignore the 5 and 3 and 4 ignore the 7.
        tracker.Begin(20, 20, RECT{10, 10, 50, 30}, c.handle);
        tracker.End(25, 27);
        EXPECT_EQ(tracker.GetRect(), c.expected) << c.handle;
    }
    EXPECT_EQ(ResizeTracker::GetHandleCursor(5), platform::CursorShape::SizeNESW);
    EXPECT_EQ(ResizeTracker::GetHandleCursor(3), platform::CursorShape::SizeWE);
}

} // namespace
} // namespace TheTovrik::testing
