// The layout designer's selection, trackers, moves and handles.
#include "fields/BaseField.h"
#include "fields/DragLine.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;
using platform::UINT;

namespace {

// Fields that never attract the guide line: the screen's own helper fields.
constexpr int32_t kGuideSkippedIds[] = {99999993, 900000, 99999999, 9999998};

// Color numbers for the handles: the current field's brush, the brush of the other selected
// fields, and the outline pen.
constexpr int kColorMajorSelectionBrush = 29;
constexpr int kColorSelectionBrush = 30;
constexpr int kColorSelectionPen = 31;
constexpr platform::COLORREF kGridDotColor = 0x808080;
constexpr int kGridMargin = 10;
// Handles are squares reaching this far from their center on each side, so they are 6 units wide
// both when drawn and when hit.
constexpr int kHandleHalf = 3;
// A band narrower than this on both axes is a click.
constexpr int kClickSlack = 2;

// The rectangles of the fields the guide may point at, by id; rebuilt for every guide.
std::map<int32_t, RECT>& FieldRectangles() {
    // Created on first use and shared by all views. ShowNearestFieldGuide fills it and
    // FindNearestFieldRect reads it, so the fill has to come first.
    static std::map<int32_t, RECT> rectangles;
    return rectangles;
}

// Handles are numbered row by row from the top left, skipping the middle: 0 to 2 on top, 3 and 4
// at the sides, 5 to 7 at the bottom. The resize tracker gets the same numbers. For {0,0,100,40},
// handle 4 lies at (100,20).
POINT HandlePoint(int handle, int left, int top, int right, int bottom) {
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    switch (handle) {
    case 0:
        return POINT{left, top};
    case 1:
        return POINT{midX, top};
    case 2:
        return POINT{right, top};
    case 3:
        return POINT{left, midY};
    case 4:
        return POINT{right, midY};
    case 5:
        return POINT{left, bottom};
    case 6:
        return POINT{midX, bottom};
    default:
        return POINT{right, bottom};
    }
}

} // namespace

// Null when the view has no document; the methods here test for it before they use the list.
FieldList* BaseView::DesignList() const {
    BaseDoc* document = GetBaseDoc();
    return document ? document->GetFieldList() : nullptr;
}

FieldSelection* BaseView::DesignSelection() const {
    BaseDoc* document = GetBaseDoc();
    return document ? document->GetSelection() : nullptr;
}

void BaseView::BeginLayoutChange() {
    if (BaseDoc* document = GetBaseDoc())
        document->BeginLayoutChange();
}

// Returns the field whose handle the pointer last rested on, if the design list or the shown list
// still holds it. Otherwise it forgets the field, so later calls give null as well.
BaseField* BaseView::HoveredFieldStillShown() {
    // The field may have been deleted since the pointer rested on its handle.
    const FieldList* designList = DesignList();
    const FieldList* shownList = GetDisplayFieldList();
    if (hoveredHandleField_ && !(designList && designList->IndexOf(hoveredHandleField_.Get()) >= 0) &&
        !(shownList && shownList->IndexOf(hoveredHandleField_.Get()) >= 0))
        hoveredHandleField_ = nullptr;
    return hoveredHandleField_.Get();
}

void BaseView::SetTrackerWindow(platform::Window* window) {
    rubberBand_.SetWindow(window);
    resizeTracker_.SetWindow(window);
}

// Steps are stored unchecked; PaintSelectionHandles leaves the grid out unless both are above 0.
void BaseView::SetDotGrid(bool on, int stepX, int stepY) {
    dotGrid_ = on;
    gridStepX_ = stepX;
    gridStepY_ = stepY;
}

// ---- Mouse and keys ----

void BaseView::OnDesignMouseDown(UINT, int x, int y) {
    // A press starts one of three drags: Shift moves the selection, a hovered handle resizes its
    // field, and anything else draws a rubber band. The flag set here decides what the move and
    // release handlers do, and each path captures the mouse so that the release arrives here.
    BeginLayoutChange();
    if (IsKeyDown(static_cast<int>(platform::VK_SHIFT)) & 0xFF) {
        // Set before the list and selection are tested, so that the release can end the drag and
        // free the mouse even if either is absent.
        moveActive_ = true;
        CaptureMouse();
        FieldList* list = DesignList();
        FieldSelection* selection = DesignSelection();
        if (!list || !selection)
            return;
        if (std::unique_ptr<FieldSelection> under = list->GetFieldsAtPoint(ToListPoint(POINT{x, y}), nullptr)) {
            FieldSelection fresh(*under);
            // What remains are the fields under the pointer that are not selected yet. If there
            // are none, the selection narrows to the picked field; with Ctrl, the whole stack
            // under the pointer is toggled. In the remaining case the selection is dragged as it
            // was.
            fresh.Subtract(*selection);
            const bool ctrl = IsKeyDown(static_cast<int>(platform::VK_CONTROL)) & 0xFF;
            if (fresh.GetCount() == 0 || ctrl) {
                FieldSelection pick;
                PickFieldAtPoint(pick, x, y);
                if (ctrl)
                    selection->Toggle(*under);
                else
                    *selection = pick;
                MarkSelectionInPropertiesBar();
                InvalidateSelection();
            }
        }
        // Offsets run from the pointer to each field's corner. A field with left 80 grabbed at 100
        // gets -20, so moving the pointer to 150 puts it at 130.
        const POINT at = ClientToLogical(x, y);
        dragOffsets_.clear();
        for (int i = 0; i < selection->GetCount(); ++i) {
            // One offset per entry, a gone field's too, so that offsets keep the selection's indexes.
            const BaseField* field = selection->GetAt(i);
            dragOffsets_.emplace_back(field ? field->GetLeft() - at.x : 0, field ? field->GetTop() - at.y : 0);
        }
        return;
    }
    // The handle was found by the last mouse move; the field is checked again because it may be
    // gone by now.
    if (HoveredFieldStillShown() && CanEditLayout()) {
        resizeActive_ = true;
        CaptureMouse();
        // The tracker follows the pointer on the screen, so it starts from the field as shown.
        resizeTracker_.Begin(x, y, LogicalToClient(hoveredHandleField_->GetRect()), hoveredHandle_);
        return;
    }
    rubberBandActive_ = true;
    CaptureMouse();
    rubberBand_.Begin(x, y);
}

void BaseView::OnDesignMouseMove(UINT, int x, int y) {
    // The line of the move before is wiped first, since the guide may not be drawn again this
    // time.
    if (guideVisible_) {
        DragLineRect = RECT{};
        Invalidate(true);
    }
    const POINT at = ClientToLogical(x, y);
    if (moveActive_) {
        FieldSelection* selection = DesignSelection();
        const int count = selection ? selection->GetCount() : 0;
        // The second limit keeps the index inside dragOffsets_ if the selection has grown since
        // the press.
        for (int i = 0; i < count && i < static_cast<int>(dragOffsets_.size()); ++i) {
            BaseField* field = selection->GetAt(i);
            if (!field)
                continue;
            const RECT old = field->GetRect();
            // The place is worked out from the pointer and the stored offset, not added to the
            // last position, so no error builds up over many moves.
            field->SetLeft(at.x + dragOffsets_[i].first);
            field->SetTop(at.y + dragOffsets_[i].second);
            guideVisible_ = false;
            if (guideOn_) {
                // The field has already been moved, so the offsets are zero and the call only
                // works out and shows the line.
                ShowNearestFieldGuide(field, 0, 0, 0, 0);
                guideVisible_ = true;
            }
            InvalidateLogical(old.Inflated(kFieldMargin));
            InvalidateField(field);
            Invalidate(true);
            FitFrameToImage(0);
        }
        return;
    }
    if (rubberBandActive_) {
        rubberBand_.Track(x, y);
        return;
    }
    if (resizeActive_) {
        resizeTracker_.Track(x, y);
        return;
    }
    // A copy, because FindHandleAt overwrites its argument with the handle's center. It also sets
    // hoveredHandle_, which the cursor choice below and a later press rely on.
    POINT point = at;
    if (BaseField* field = FindHandleAt(point)) {
        platform::SetCursor(ResizeTracker::GetHandleCursor(hoveredHandle_));
        hoveredHandleField_ = field;
    } else {
        platform::SetCursor(platform::CursorShape::Arrow);
        hoveredHandleField_ = nullptr;
    }
}

void BaseView::OnDesignMouseUp(UINT, int x, int y) {
    // A resize ends here completely and does not touch the selection.
    if (resizeActive_) {
        resizeActive_ = false;
        ReleaseMouse();
        resizeTracker_.End(x, y);
        if (BaseField* field = HoveredFieldStillShown()) {
            const RECT old = field->GetRect().Inflated(kFieldMargin);
            // The tracker worked in client coordinates, so its result is converted back before the
            // field takes it. SetRect wants width and height, not the far corner.
            const RECT r = ClientToLogical(resizeTracker_.GetRect());
            field->SetRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            InvalidateLogical(old);
            InvalidateLogical(field->GetRect());
        }
        RequestPropertiesRefresh(0);
        return;
    }
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection) {
        // Nothing to change, but a drag must not keep the mouse captured.
        if (moveActive_ || rubberBandActive_) {
            moveActive_ = false;
            rubberBandActive_ = false;
            ReleaseMouse();
            rubberBand_.End(x, y);
        }
        return;
    }
    if (moveActive_) {
        moveActive_ = false;
        ReleaseMouse();
        const POINT at = ClientToLogical(x, y);
        // Places the fields once more from the release point, by the same sum as during the move,
        // as the pointer may have gone further since the last move message.
        for (int i = 0; i < selection->GetCount() && i < static_cast<int>(dragOffsets_.size()); ++i) {
            BaseField* field = selection->GetAt(i);
            if (!field)
                continue;
            field->SetLeft(at.x + dragOffsets_[i].first);
            field->SetTop(at.y + dragOffsets_[i].second);
        }
        InvalidateSelection();
        // Without a DC nothing is drawn; the handle squares are only invalidated.
        PaintSelectionHandles(nullptr);
    }
    if (rubberBandActive_) {
        rubberBandActive_ = false;
        ReleaseMouse();
        rubberBand_.End(x, y);
        const POINT start = rubberBand_.GetStartPoint();
        const POINT end = rubberBand_.GetCurrentPoint();
        const bool ctrl = IsKeyDown(static_cast<int>(platform::VK_CONTROL)) & 0xFF;
        std::unique_ptr<FieldSelection> hits;
        // More than 2 units on either axis makes a band: from (10,10) to (12,12) is a click, to
        // (13,10) a band. With Ctrl even a click goes through the rectangle search.
        if (std::abs(end.x - start.x) > kClickSlack || std::abs(end.y - start.y) > kClickSlack || ctrl) {
            const RECT band = rubberBand_.GetRect();
            // The band is in window coordinates, so both corners are converted before the list is
            // searched.
            const POINT topLeft = ToListPoint(POINT{band.left, band.top});
            const POINT bottomRight = ToListPoint(POINT{band.right, band.bottom});
            hits = list->GetFieldsInRect(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, false,
                                         nullptr);
        } else {
            hits = std::make_unique<FieldSelection>();
            PickFieldAtPoint(*hits, x, y);
        }
        // Ctrl toggles the hits and leaves the rest of the selection alone. Without it the hits
        // replace the selection, and finding nothing empties it.
        if (ctrl) {
            if (hits)
                selection->Toggle(*hits);
        } else if (hits) {
            *selection = *hits;
        } else {
            selection->Clear();
        }
        MarkSelectionInPropertiesBar();
    }
    RequestPropertiesRefresh(0);
}

void BaseView::OnDesignKeyDown(UINT key, UINT repeat, UINT) {
    int stepX = 1;
    int stepY = 1;
    // Shift replaces the step of 1 with the offsets from the default spacing.
    if (IsKeyDown(static_cast<int>(platform::VK_SHIFT)) & 0xFF) {
        stepX = defaultSpacing_.xOffset;
        stepY = defaultSpacing_.yOffset;
    }
    // A held key can arrive as one message with a repeat count, so the step is multiplied: 3
    // repeats of 1 move by 3.
    stepX *= static_cast<int>(repeat);
    stepY *= static_cast<int>(repeat);
    switch (key) {
    case platform::VK_LEFT:
        // Opposite signs keep the size. OffsetField subtracts the first pair and adds the second,
        // so with step 1 a field from 10 to 50 goes to 9 to 49.
        OffsetSelection(stepX, 0, -stepX, 0, repeat);
        break;
    case platform::VK_UP:
        OffsetSelection(0, stepY, 0, -stepY, repeat);
        break;
    case platform::VK_RIGHT:
        OffsetSelection(-stepX, 0, stepX, 0, repeat);
        break;
    case platform::VK_DOWN:
        OffsetSelection(0, -stepY, 0, stepY, repeat);
        break;
    default:
        break;
    }
}

// Picks one field from the stack under the point. If there is nothing to pick, out keeps what it
// held, so callers pass an empty selection.
void BaseView::PickFieldAtPoint(FieldSelection& out, int x, int y) {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return;
    std::unique_ptr<FieldSelection> under = list->GetFieldsAtPoint(ToListPoint(POINT{x, y}), nullptr);
    if (!under || under->GetCount() == 0)
        return;
    FieldSelection fresh(*under);
    fresh.Subtract(*selection);
    BaseField* result = nullptr;
    // A selected field lying under an unselected one stays the pick, so that a click on a
    // stack keeps what was chosen in it.
    for (int i = fresh.GetCount() - 1; i >= 0 && !result; --i) {
        // With A below B and only A selected, B is the unselected one, the entry before it is A,
        // and A stays the pick. With neither selected the last entry, B, is taken.
        const int index = under->IndexOf(fresh.GetAt(i));
        BaseField* below = index > 0 ? under->GetAt(index - 1) : nullptr;
        if (below && selection->IndexOf(below) >= 0)
            result = below;
    }
    if (!result)
        result = under->GetLast();
    out.Clear();
    out.Add(result);
}

// ---- Moving and invalidating ----

void BaseView::OffsetField(BaseField* field, int dl, int dt, int dr, int db) {
    // Positive values push each edge outward. {10,10,50,30} with dl 5 and the rest 0 gets left 5
    // and width 45, while the right edge stays at 50.
    const RECT r = field->GetRect();
    const int left = r.left - dl;
    const int top = r.top - dt;
    field->SetRect(left, top, r.right + dr - left, r.bottom + db - top);
    FitFrameToImage(0);
}

// Moves or resizes all selected fields by the same edge offsets. The last argument is not used, as
// the key handler has already multiplied the repeat count into the offsets.
void BaseView::OffsetSelection(int dl, int dt, int dr, int db, UINT) {
    BeginLayoutChange();
    if (FieldSelection* selection = DesignSelection()) {
        for (int i = 0; i < selection->GetCount(); ++i) {
            BaseField* field = selection->GetAt(i);
            if (!field)
                continue;
            InvalidateField(field);
            OffsetField(field, dl, dt, dr, db);
            Invalidate(true);
        }
    }
    RequestPropertiesRefresh(250);
}

// Accepts null, which InvalidateSelection relies on when it passes entries on untested. The margin
// takes in a strip around the field as well.
void BaseView::InvalidateField(BaseField* field) {
    if (!field)
        return;
    InvalidateLogical(field->GetRect().Inflated(kFieldMargin));
}

void BaseView::InvalidateSelection() {
    BaseDoc* document = GetBaseDoc();
    if (!document)
        return;
    // The previous selection is included so that fields just dropped from it lose their handles on
    // screen.
    for (FieldSelection* selection : {document->GetPreviousSelection(), document->GetSelection()}) {
        if (!selection)
            continue;
        for (int i = 0; i < selection->GetCount(); ++i)
            InvalidateField(selection->GetAt(i));
    }
}

void BaseView::RepaintSelection() {
    InvalidateSelection();
    PaintSelectionHandles(nullptr);
    RequestPropertiesRefresh(0);
}

// ---- Handles ----

void BaseView::PaintSelectionHandles(DC* dc) {
    // Works in two ways: with a DC it paints the dot grid and the handles, and with null it only
    // invalidates where the handles are.
    FieldSelection* selection = DesignSelection();
    const ColorManager& colors = ColorManager::Instance();
    const platform::Brush major(colors.GetColor(kColorMajorSelectionBrush));
    const platform::Brush minor(colors.GetColor(kColorSelectionBrush));
    // Filled only when there is a DC, and put back at the end under the same condition.
    platform::Pen oldPen;
    platform::Brush oldBrush;
    if (dc) {
        oldPen = dc->SelectPen(platform::Pen(platform::PS_SOLID, 1, colors.GetColor(kColorSelectionPen)));
        oldBrush = dc->SelectBrush(major);
        // A step of 0 would never leave the client area.
        if (dotGrid_ && gridStepX_ > 0 && gridStepY_ > 0) {
            const RECT client = GetClientRect();
            // Dots start at the margin and follow the steps: with a step of 8 they lie at 10, 18,
            // 26 and so on.
            for (int i = 0; i * gridStepX_ < client.Width(); ++i)
                for (int j = 0; j * gridStepY_ < client.Height(); ++j)
                    dc->SetPixel(kGridMargin + i * gridStepX_, kGridMargin + j * gridStepY_, kGridDotColor);
        }
    }
    const int count = selection ? selection->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        BaseField* field = selection->GetAt(i);
        if (!field)
            continue;
        // The current field gets its own brush, which shows which field sizes and alignment are
        // taken from.
        if (dc)
            dc->SelectBrush(field == selection->GetCurrent() ? major : minor);
        // Fields outside the area being painted are skipped. Without a DC there is no clip box and
        // every field counts.
        if (!dc || dc->GetClipBox().Intersects(field->GetRect().Inflated(kHandleHalf))) {
            // A copy, because PaintRectHandles widens the rectangle it is given.
            RECT rect = field->GetRect();
            PaintRectHandles(dc, rect);
        }
    }
    if (dc) {
        dc->SelectBrush(oldBrush);
        dc->SelectPen(oldPen);
    }
}

// Moves the top and bottom edges out by one in the caller's rectangle, then handles the four
// corners and the four edge middles. {10,10,50,30} becomes {10,9,50,31}, with middles at x 30 and
// y 20.
void BaseView::PaintRectHandles(DC* dc, RECT& rect) {
    rect.top -= 1;
    rect.bottom += 1;
    const int midX = (rect.left + rect.right) / 2;
    const int midY = (rect.top + rect.bottom) / 2;
    PaintHandle(dc, rect.left, rect.top);
    PaintHandle(dc, rect.left, rect.bottom);
    PaintHandle(dc, rect.right, rect.top);
    PaintHandle(dc, rect.right, rect.bottom);
    PaintHandle(dc, midX, rect.top);
    PaintHandle(dc, midX, rect.bottom);
    PaintHandle(dc, rect.left, midY);
    PaintHandle(dc, rect.right, midY);
}

void BaseView::PaintHandle(DC* dc, int x, int y) {
    const RECT square{x - kHandleHalf, y - kHandleHalf, x + kHandleHalf, y + kHandleHalf};
    if (dc)
        dc->Rectangle(square);
    else
        InvalidateLogical(square);
}

// Tests corners before edge middles, so on a small field whose handles overlap a corner wins. A
// hit stores the handle and moves point to its center; a miss leaves both unchanged.
bool BaseView::HitHandle(POINT& point, int left, int top, int right, int bottom) {
    static constexpr int kOrder[ResizeTracker::kHandleCount] = {0, 5, 2, 7, 1, 6, 3, 4};
    for (int handle : kOrder) {
        const POINT centre = HandlePoint(handle, left, top, right, bottom);
        // The far edge is excluded: a center at 100 is hit from 97 to 102.
        if (point.x >= centre.x - kHandleHalf && point.x < centre.x + kHandleHalf &&
            point.y >= centre.y - kHandleHalf && point.y < centre.y + kHandleHalf) {
            hoveredHandle_ = handle;
            point = centre;
            return true;
        }
    }
    return false;
}

// Sorts the selection into list order and searches it from the end, so where handles of several
// fields overlap, the field latest in the list gets the pointer.
BaseField* BaseView::FindHandleAt(POINT& point) {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return nullptr;
    selection->SetInListOrder(false);
    list->SortSelection(*selection);
    for (int i = selection->GetCount() - 1; i >= 0; --i) {
        BaseField* field = selection->GetAt(i);
        if (!field)
            continue;
        const RECT& r = field->GetRect();
        if (HitHandle(point, r.left, r.top, r.right, r.bottom))
            return field;
    }
    return nullptr;
}

// ---- Guide to the nearest field ----

void BaseView::ShowNearestFieldGuide(BaseField* moved, int dl, int dt, int dr, int db) {
    DragLineRect = RECT{};
    InvalidateField(moved);
    OffsetField(moved, dl, dt, dr, db);
    InvalidateLogical(DragLineRect);
    Invalidate(true);

    std::map<int32_t, RECT>& rectangles = FieldRectangles();
    // Rectangles from an earlier guide may belong to fields since moved or deleted.
    rectangles.clear();
    if (FieldList* list = DesignList()) {
        for (int i = 0; i < list->GetFieldCount(); ++i) {
            const BaseField* field = list->GetFieldAt(i);
            // The moved field must stay out, or it would be its own nearest neighbor at distance
            // 0.
            if (field == moved ||
                std::ranges::find(kGuideSkippedIds, field->GetId()) != std::end(kGuideSkippedIds))
                continue;
            rectangles[field->GetId()] = field->GetRect();
        }
    }
    // Without another field there is nothing to point at and the line stays cleared.
    if (!rectangles.empty()) {
        const int left = moved->GetLeft();
        const int top = moved->GetTop();
        const RECT nearest = FindNearestFieldRect(left, top);
        // The line ends at the nearer of the neighbor's top and bottom, the top on a tie. For a
        // top of 100 and a neighbor from 40 to 90, that is 90.
        const int y2 =
            std::abs(top - nearest.bottom) < std::abs(top - nearest.top) ? nearest.bottom : nearest.top;
        // A neighbor lying wholly to the left is met at its right edge, any other at its left
        // edge. With left at 200, a neighbor from 50 to 120 gives 120, and one from 150 to 260
        // gives 150.
        const int x2 = nearest.right < left ? nearest.right : nearest.left;
        DragLineRect = RECT{left, top, x2, y2};
    }

    InvalidateField(moved);
    OffsetField(moved, dl, dt, dr, db);
    const RECT& line = DragLineRect;
    // The line can run in any direction, so its ends are put in order first. The added 1 keeps a
    // level or upright line from giving an empty area.
    const RECT guideArea{std::min(line.left, line.right), std::min(line.top, line.bottom),
                         std::max(line.left, line.right) + 1, std::max(line.top, line.bottom) + 1};
    InvalidateLogical(guideArea);
    Invalidate(true);
}

// Measures from the point to the top left and top right corner of each stored rectangle and
// returns the rectangle with the shortest distance.
RECT BaseView::FindNearestFieldRect(int x, int y) {
    const std::map<int32_t, RECT>& rectangles = FieldRectangles();
    std::vector<std::pair<int32_t, int>> distances;
    auto distance = [x, y](int px, int py) {
        const double dx = px - x;
        const double dy = py - y;
        // Distances are cut to whole units, so 5.2 and 5.9 count as equal. The stable sort then
        // keeps the map's order, and the lower id wins.
        return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    };
    for (const auto& [id, rect] : rectangles) {
        distances.emplace_back(id, distance(rect.left, rect.top));
        distances.emplace_back(id, distance(rect.right, rect.top));
    }
    std::ranges::stable_sort(distances, {}, &std::pair<int32_t, int>::second);
    // front() needs at least one entry; with no rectangles stored the result is an empty one.
    if (distances.empty())
        return RECT{};
    const auto found = rectangles.find(distances.front().first);
    return found == rectangles.end() ? RECT{} : found->second;
}

} // namespace TheTovrik
