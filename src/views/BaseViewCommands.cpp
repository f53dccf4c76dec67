// The layout designer's menu commands: sizes, alignment, spacing, paint and tab order.
#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/DefaultSpacingDialog.h"
#include "views/DesignerCommand.h"
#include "views/MoveSelDlg.h"

#include <algorithm>
#include <string>

namespace TheTovrik {

using platform::DC;
using platform::RECT;
using platform::UINT;

namespace {

// Color numbers that PaintTabOrder looks up through ColorManager. The frame pair sets the pen and
// text colors, and the other three tell labels before, at and after the click counter apart.
constexpr int kColorFrameDark = 19;
constexpr int kColorFrameLight = 20;
constexpr int kColorTabPrevious = 26;
constexpr int kColorTabCurrent = 27;
constexpr int kColorTabRemaining = 28;
// A label box starts this far left of and above the field's corner. For a field at (100,50) and a
// text of 10 by 13 the box is {95,45,110,63}, and the text starts at (97,47).
constexpr int kLabelOffset = 5;
constexpr int kLabelPadding = 5;
constexpr int kLabelTextInset = 2;

// The selection in list order; the flag of the selection is not trusted, since the list order
// may have changed since it was set.
void SortIntoListOrder(const FieldList& list, FieldSelection& selection) {
    selection.SetInListOrder(false);
    list.SortSelection(selection);
}

// Sorts the caller's selection in place as a side effect, then collects the entries that the
// default focus filter accepts, leaving out null ones. The result is a separate vector, so callers
// can move fields within the list while they walk it.
std::vector<BaseField*> FocusableInListOrder(const FieldList& list, FieldSelection& selection) {
    SortIntoListOrder(list, selection);
    const FieldFilter* filter = FieldList::GetDefaultFocusFilter();
    std::vector<BaseField*> fields;
    for (int i = 0; i < selection.GetCount(); ++i) {
        BaseField* field = selection.GetAt(i);
        if (!field)
            continue;
        if (filter->Accept(*field))
            fields.push_back(field);
    }
    return fields;
}

} // namespace

// Runs the change on each selected field that still exists. It neither opens a layout change nor
// refreshes the properties, so callers do what they need of that around it.
template <class Change> void BaseView::ChangeEachSelected(Change change) {
    FieldSelection* selection = DesignSelection();
    if (!selection)
        return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        BaseField* field = selection->GetAt(i);
        if (!field)
            continue;
        // Invalidated on both sides of the change: first the area the field leaves, then the area
        // it takes. Without the first call the old image could stay on screen.
        InvalidateField(field);
        change(*field);
        InvalidateField(field);
    }
}

// Groups the selection into rows, or into columns when vertical is set, and passes each field on
// with its predecessor in the line, its index and the line's length. The predecessor is null for
// the first field of a line.
template <class Change> void BaseView::ChangeEachInLines(bool vertical, Change change) {
    FieldList* list = DesignList();
    if (!list)
        return;
    GroupSelectionByLine(vertical);
    for (const LineGroup& group : lineGroups_) {
        const int count = static_cast<int>(group.entries.size());
        for (int j = 0; j < count; ++j) {
            BaseField* field = list->FindField(group.entries[j].fieldId);
            // The predecessor was changed in the pass before, so its rectangle is already the new
            // one. Callbacks that place a field against it therefore build up a chain along the
            // line.
            BaseField* previous = j > 0 ? list->FindField(group.entries[j - 1].fieldId) : nullptr;
            InvalidateField(field);
            change(*field, previous, j, count);
            InvalidateField(field);
        }
    }
}

// ---- Sizes and alignment ----

void BaseView::MatchSizes(bool height, bool width, bool titleWidth) {
    // Takes the current field of the selection as the model; without one nothing happens.
    FieldSelection* selection = DesignSelection();
    const BaseField* reference = selection ? selection->GetCurrent() : nullptr;
    if (!reference)
        return;
    BeginLayoutChange();
    // The model's measures are copied before the loop, so changing fields, the model included if
    // it is selected, cannot alter them halfway. A model of {10,10,110,30} gives height 20 and
    // width 100.
    const RECT r = reference->GetRect();
    const int32_t referenceTitleWidth = reference->GetTitleWidth();
    ChangeEachSelected([&](BaseField& field) {
        if (height)
            field.SetHeight(r.bottom - r.top);
        if (width)
            field.SetWidth(r.right - r.left);
        if (titleWidth)
            field.SetTitleWidth(referenceTitleWidth);
    });
    RequestPropertiesRefresh(0);
}

// Lines the selected fields up with one edge of the selection's current field. Left and top are
// copied as they are; right and bottom are worked out from each field's own size, so that the
// fields move and keep their width and height.
void BaseView::AlignSelection(Side side) {
    FieldSelection* selection = DesignSelection();
    const BaseField* reference = selection ? selection->GetCurrent() : nullptr;
    if (!reference)
        return;
    BeginLayoutChange();
    const RECT r = reference->GetRect();
    ChangeEachSelected([&](BaseField& field) {
        // Taken before the switch, because afterwards the field reports only its new place.
        const RECT old = field.GetRect().Inflated(kFieldMargin);
        switch (side) {
        case Side::Left:
            field.SetLeft(r.left);
            break;
        case Side::Top:
            field.SetTop(r.top);
            break;
        case Side::Right:
            // With the reference's right edge at 200, a field 60 wide gets left 140 and so ends at
            // 200 too.
            field.SetLeft(r.right - field.GetWidth());
            break;
        case Side::Bottom:
            field.SetTop(r.bottom - field.GetHeight());
            break;
        }
        InvalidateLogical(old);
        InvalidateLogical(field.GetRect());
        RequestPropertiesRefresh(0);
    });
    RequestPropertiesRefresh(0);
}

// Centers each selected field by itself on the middle of the root field's width, so fields that
// share a height range end up on top of each other. Relative distances are not kept.
void BaseView::CenterHorizontally() {
    FieldList* list = DesignList();
    if (!list)
        return;
    const RECT root = list->GetRootField().GetRect();
    // Both halves are cut to whole units: a root 401 wide gives 200, and a field 101 wide then
    // gets left 200 - 50 = 150. A root less than 2 wide gives no usable middle, and nothing moves.
    const int half = (root.right - root.left) / 2;
    if (half < 1)
        return;
    ChangeEachSelected([half](BaseField& field) { field.SetLeft(half - field.GetWidth() / 2); });
    RequestPropertiesRefresh(0);
}

// Works as CenterHorizontally does, with the root's height and the fields' tops; the left
// positions stay as they are.
void BaseView::CenterVertically() {
    FieldList* list = DesignList();
    if (!list)
        return;
    const RECT root = list->GetRootField().GetRect();
    const int half = (root.bottom - root.top) / 2;
    if (half < 1)
        return;
    ChangeEachSelected([half](BaseField& field) { field.SetTop(half - field.GetHeight() / 2); });
    RequestPropertiesRefresh(0);
}

// ---- Spacing ----

void BaseView::GroupSelectionByLine(bool vertical) {
    // Each call rebuilds lineGroups_, so the groups describe the selection only until it or its
    // positions change. Without a selection they stay empty, and loops over them do nothing.
    lineGroups_.clear();
    FieldSelection* selection = DesignSelection();
    if (!selection)
        return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        const BaseField* field = selection->GetAt(i);
        if (!field)
            continue;
        // Fields share a line only if their keys are exactly equal. Grouping by rows, fields at
        // (left, top) (50,10), (10,10) and (30,11) form row 10 with positions 10 and 50, and row
        // 11 with position 30 alone.
        const int key = vertical ? field->GetLeft() : field->GetTop();
        const int position = vertical ? field->GetTop() : field->GetLeft();
        auto group = std::ranges::find(lineGroups_, key, &LineGroup::key);
        // insert returns an iterator to the new group, which stays usable even if the vector had
        // to move its elements.
        if (group == lineGroups_.end())
            group = lineGroups_.insert(lineGroups_.end(), LineGroup{key, {}});
        group->entries.push_back(LineEntry{field->GetId(), position});
    }
    // The spacing methods rely on entries running left to right, or top to bottom, since they
    // treat the entry before as the neighbor. Entries at the same position keep their order in the
    // selection.
    for (LineGroup& group : lineGroups_)
        std::ranges::stable_sort(group.entries, {}, &LineEntry::position);
    std::ranges::stable_sort(lineGroups_, {}, &LineGroup::key);
}

// Leaves the first field of each row in place and sets every later one a fixed gap after its
// predecessor. With gap 5, a field ending at 40 and followed by one 30 wide and another, the lefts
// become 45 and then 80.
void BaseView::ApplyDefaultXGap() {
    BeginLayoutChange();
    const int gap = defaultSpacing_.xGap;
    ChangeEachInLines(false, [gap](BaseField& field, const BaseField* previous, int, int) {
        if (previous)
            field.SetLeft(previous->GetRect().right + gap);
    });
    RequestPropertiesRefresh(0);
}

// The same chain down each column: fields with equal left are stacked below the topmost one, each
// yGap below the bottom of the field before it.
void BaseView::ApplyDefaultYGap() {
    BeginLayoutChange();
    const int gap = defaultSpacing_.yGap;
    ChangeEachInLines(true, [gap](BaseField& field, const BaseField* previous, int, int) {
        if (previous)
            field.SetTop(previous->GetRect().bottom + gap);
    });
    RequestPropertiesRefresh(0);
}

// Changes every gap in a line by step. The first field is the anchor, and field j moves by j times
// step: lefts 10, 50, 90 with step 1 become 10, 51, 92. A negative step has no lower limit, so
// fields can come to overlap.
void BaseView::StepSpacing(bool vertical, int step) {
    BeginLayoutChange();
    ChangeEachInLines(vertical, [vertical, step](BaseField& field, const BaseField*, int j, int) {
        if (j == 0)
            return;
        if (vertical)
            field.SetTop(field.GetTop() + j * step);
        else
            field.SetLeft(field.GetLeft() + j * step);
    });
    RequestPropertiesRefresh(0);
}

// Gives the fields of each line their average gap. Gaps of 10 and 21 average 15.5, cut to 15; the
// middle field moves, and the last one either stays with a gap of 16 or, with equalGaps set, moves
// so that its gap is 15 too.
void BaseView::SpaceEvenly(bool vertical) {
    FieldList* list = DesignList();
    if (!list)
        return;
    BeginLayoutChange();
    GroupSelectionByLine(vertical);
    for (const LineGroup& group : lineGroups_) {
        const int count = static_cast<int>(group.entries.size());
        // A single field has no gap, and count - 1 would make the division below one by zero.
        if (count < 2)
            continue;
        double sum = 0;
        for (int j = 1; j < count; ++j) {
            const RECT previous = list->FindField(group.entries[j - 1].fieldId)->GetRect();
            const RECT next = list->FindField(group.entries[j].fieldId)->GetRect();
            // Overlapping neighbors add a negative gap, so the average can be negative and the
            // fields then keep overlapping evenly.
            sum += vertical ? next.top - previous.bottom : next.left - previous.right;
        }
        const int gap = static_cast<int>(sum / (count - 1));
        // The last field takes up what the rounding left over, unless gaps are to be equal.
        const int last = defaultSpacing_.equalGaps ? count - 1 : count - 2;
        // Starts at 1 because the first field is the anchor. With two fields and equalGaps off,
        // last is 0 and the line stays untouched.
        for (int j = 1; j <= last; ++j) {
            BaseField* field = list->FindField(group.entries[j].fieldId);
            // Read again here, since the field before may just have moved; the rectangles used for
            // the sum are out of date by now.
            const RECT previous = list->FindField(group.entries[j - 1].fieldId)->GetRect();
            InvalidateField(field);
            if (vertical)
                field->SetTop(previous.bottom + gap);
            else
                field->SetLeft(previous.right + gap);
            InvalidateField(field);
        }
    }
    RequestPropertiesRefresh(0);
}

// ---- Paint and tab order ----

void BaseView::MoveSelectionToFront() {
    // The fields are passed on in the selection's present order, without sorting into list order
    // first, so that order decides how they end up relative to each other.
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return;
    BeginLayoutChange();
    for (int i = 0; i < selection->GetCount(); ++i)
        list->BringToFront(selection->GetAt(i));
}

void BaseView::MoveSelectionToBack() {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return;
    BeginLayoutChange();
    for (int i = 0; i < selection->GetCount(); ++i)
        list->SendToBack(selection->GetAt(i));
}

// Moves each focusable selected field one step, or stops with false at the first step the list
// refuses. Steps already made are not undone. With no focusable field there is nothing to refuse
// and the result is true.
bool BaseView::MoveSelectionInOrder(bool up) {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return false;
    const std::vector<BaseField*> fields = FocusableInListOrder(*list, *selection);
    // The field that leads in the direction of travel goes first. If B and C are neighbors and
    // both move up, B clears the way and C follows; in the other order C would step past B and the
    // two would swap.
    if (up) {
        for (BaseField* field : fields)
            if (!list->SendBackward(field))
                return false;
    } else {
        for (auto field = fields.rbegin(); field != fields.rend(); ++field)
            if (!list->BringForward(*field))
                return false;
    }
    return true;
}

// Repeats the one-step move as often as the dialog says, within a single layout change.
void BaseView::ShiftSelection() {
    MoveSelDlg dialog;
    if (dialog.DoModal() != ModalDialog::IDOK)
        return;
    BeginLayoutChange();
    // A refused step means the selection has reached the end of its way, so further rounds are
    // dropped. The refresh still follows, because earlier rounds may have moved fields.
    for (int i = 0; i < dialog.GetCount(); ++i)
        if (!MoveSelectionInOrder(dialog.GetDirection() == MoveSelDlg::kUp))
            break;
    RequestFieldListRefresh();
}

// Puts the focusable selected fields one after another in the order of their geometry. The field
// that comes first by geometry keeps its place in the list and the others are lined up behind it.
void BaseView::ReorderSelection() {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection)
        return;
    BeginLayoutChange();
    std::vector<BaseField*> fields = FocusableInListOrder(*list, *selection);
    std::ranges::stable_sort(fields, [list](const BaseField* a, const BaseField* b) {
        return list->FieldGeometryCompare(a, b) < 0;
    });
    // Starting at 1 leaves the anchor alone and also covers an empty or one-element vector. Each
    // field goes behind the one just placed, so the chain grows in sorted order.
    for (size_t k = 1; k < fields.size(); ++k)
        list->PlaceAfter(fields[k], fields[k - 1]);
    RequestFieldListRefresh();
}

// Gathers the selected fields behind the first of them without changing their order among
// themselves, unlike ReorderSelection. From A x B y C with A, B and C selected comes A B C x y.
// The first field is taken as anchor without asking the filter; later ones that the filter rejects
// stay where they are.
void BaseView::GroupSelection() {
    FieldList* list = DesignList();
    FieldSelection* selection = DesignSelection();
    if (!list || !selection || selection->GetCount() == 0)
        return;
    BeginLayoutChange();
    SortIntoListOrder(*list, *selection);
    const FieldFilter* filter = FieldList::GetDefaultFocusFilter();
    BaseField* placed = selection->GetAt(0);
    for (int i = 1; i < selection->GetCount(); ++i) {
        BaseField* field = selection->GetAt(i);
        if (!field)
            continue;
        if (!filter->Accept(*field))
            continue;
        list->PlaceAfter(field, placed);
        placed = field;
    }
    RequestFieldListRefresh();
}

// Switches the mode in which clicks number the fields. The layout change is opened once on
// entering and covers all the clicks, as OnTabOrderClick opens none itself. Property editors are
// off for as long as the mode lasts.
void BaseView::ToggleTabOrderMode() {
    if (tabOrderMode_) {
        tabOrderMode_ = false;
        RequestFieldListRefresh();
        EnablePropertyEditors(true);
    } else {
        BeginLayoutChange();
        // Zero means that no field has been numbered yet, so the first click gives number 1.
        tabOrderCounter_ = 0;
        tabOrderMode_ = true;
        EnablePropertyEditors(false);
    }
    Invalidate(true);
}

// Gives the clicked field the next place in the tab order. A click that hits no focusable field
// changes nothing, the counter included.
void BaseView::OnTabOrderClick(UINT, int x, int y) {
    FieldList* list = DesignList();
    if (!list)
        return;
    const FieldFilter* filter = FieldList::GetDefaultFocusFilter();
    BaseField* field = list->HitTest(ToListPoint(platform::POINT{x, y}), filter);
    if (!field)
        return;
    // Once every focusable field has had its turn, numbering starts over: with 3 fields the fourth
    // click gives number 1 again.
    if (tabOrderCounter_ == list->GetFieldCount(filter))
        tabOrderCounter_ = 0;
    // The field goes to the start of the order and then forward once for each field already
    // numbered. With the counter at 2 it takes two steps and lands behind numbers 1 and 2.
    list->SendToBack(field);
    for (int i = 0; i < tabOrderCounter_; ++i)
        list->BringForward(field);
    // Counted up only after the move, so the counter now equals the number just given, which
    // PaintTabOrder shows as the current one.
    ++tabOrderCounter_;
    Invalidate(true);
}

// Draws a numbered box at each focusable field, following the list's own order, so the numbers
// show the order as it stands after each click.
void BaseView::PaintTabOrder(DC* dc) {
    FieldList* list = DesignList();
    if (!dc || !list)
        return;
    const ColorManager& colors = ColorManager::Instance();
    const platform::Brush previousBrush(colors.GetColor(kColorTabPrevious));
    const platform::Brush currentBrush(colors.GetColor(kColorTabCurrent));
    const platform::Brush remainingBrush(colors.GetColor(kColorTabRemaining));
    dc->SetTextColor(colors.GetColor(kColorFrameLight));
    dc->SetBkColor(colors.GetColor(kColorFrameDark));
    const platform::Pen oldPen =
        dc->SelectPen(platform::Pen(platform::PS_SOLID, 1, colors.GetColor(kColorFrameLight)));
    // Selected here mainly to get hold of the DC's own brush for restoring; the loop picks a brush
    // for each label.
    const platform::Brush oldBrush = dc->SelectBrush(remainingBrush);
    // Labels are measured as on the display, whatever the DC draws on.
    const std::unique_ptr<DC> display = DC::CreateCompatibleDC();
    const FieldFilter* filter = FieldList::GetDefaultFocusFilter();
    BaseField* first = list->GetNextInOrder(nullptr, filter);
    int n = 0;
    // The search wraps to the list's first field, accepted or not: an unaccepted one ends it too.
    for (BaseField* field = first; field && filter->Accept(*field) && !(n > 0 && field == first);
         field = list->GetNextInOrder(field, filter)) {
        // Counted before the clip test, so a label outside the painted area still uses up its
        // number and the visible ones stay right.
        ++n;
        // With the counter at 2, label 1 counts as previous, 2 as current and 3 onward as
        // remaining. At 0, before the first click, all are remaining.
        const int colorIndex = n < tabOrderCounter_    ? kColorTabPrevious
                               : n == tabOrderCounter_ ? kColorTabCurrent
                                                       : kColorTabRemaining;
        dc->SelectBrush(n < tabOrderCounter_    ? previousBrush
                        : n == tabOrderCounter_ ? currentBrush
                                                : remainingBrush);
        dc->SetBkColor(colors.GetColor(colorIndex));
        const std::string text = std::to_string(n);
        const platform::SIZE extent = display->GetTextExtent(text);
        const int left = field->GetLeft() - kLabelOffset;
        const int top = field->GetTop() - kLabelOffset;
        const RECT box{left, top, left + extent.cx + kLabelPadding, top + extent.cy + kLabelPadding};
        if (!dc->GetClipBox().Intersects(box))
            continue;
        dc->Rectangle(box);
        dc->ExtTextOut(box.left + kLabelTextInset, box.top + kLabelTextInset, platform::ETO_CLIPPED, &box,
                       text);
    }
    // The DC belongs to the caller, so its own brush and pen go back in before returning.
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
}

void BaseView::OnDefaultValues() {
    DefaultSpacingDialog dialog(AreFieldDefaultsFixed());
    // On OK the values are read from the profile, not from the dialog object; on any other result
    // the spacing in use stays as it is.
    if (dialog.DoModal() == ModalDialog::IDOK)
        defaultSpacing_ = DefaultSpacing::FromProfile();
}

// ---- Menu commands ----

void BaseView::OnSameAll() {
    // The size, step, alignment and even-spacing handlers ask CanEditLayout here; the methods they
    // call do not ask again.
    if (CanEditLayout())
        MatchSizes(true, true, true);
}

void BaseView::OnSameHeight() {
    if (CanEditLayout())
        MatchSizes(true, false, false);
}

void BaseView::OnSameTitleWidth() {
    if (CanEditLayout())
        MatchSizes(false, false, true);
}

void BaseView::OnSameWidth() {
    if (CanEditLayout())
        MatchSizes(false, true, false);
}

void BaseView::OnIncreaseHorizontal() {
    // One command changes each gap by a single unit; the decrease handlers pass -1.
    if (CanEditLayout())
        StepSpacing(false, 1);
}

void BaseView::OnDecreaseHorizontal() {
    if (CanEditLayout())
        StepSpacing(false, -1);
}

void BaseView::OnIncreaseVertical() {
    if (CanEditLayout())
        StepSpacing(true, 1);
}

void BaseView::OnDecreaseVertical() {
    if (CanEditLayout())
        StepSpacing(true, -1);
}

void BaseView::OnAlignLeft() {
    if (CanEditLayout())
        AlignSelection(Side::Left);
}

void BaseView::OnAlignTop() {
    if (CanEditLayout())
        AlignSelection(Side::Top);
}

void BaseView::OnAlignRight() {
    if (CanEditLayout())
        AlignSelection(Side::Right);
}

void BaseView::OnAlignBottom() {
    if (CanEditLayout())
        AlignSelection(Side::Bottom);
}

void BaseView::OnSpaceAcross() {
    if (CanEditLayout())
        SpaceEvenly(false);
}

void BaseView::OnSpaceDown() {
    if (CanEditLayout())
        SpaceEvenly(true);
}

// The result is ignored and the list refreshed in any case, since some fields may have moved
// before one was refused.
void BaseView::OnMoveSelectionUp() {
    BeginLayoutChange();
    MoveSelectionInOrder(true);
    RequestFieldListRefresh();
}

void BaseView::OnMoveSelectionDown() {
    BeginLayoutChange();
    MoveSelectionInOrder(false);
    RequestFieldListRefresh();
}

// Tells whether the command is one of the designer's, not whether it changed anything: a known
// command returns true even if its handler declined to act. Only an unknown id returns false.
bool BaseView::OnDesignerCommand(int commandId) {
    using namespace DesignerCommand;
    switch (commandId) {
    case ID_SAME_ALL:
        OnSameAll();
        break;
    case ID_SAME_HEIGHT:
        OnSameHeight();
        break;
    case ID_SAME_TITLE_WIDTH:
        OnSameTitleWidth();
        break;
    case ID_SAME_WIDTH:
        OnSameWidth();
        break;
    case ID_CENTER_HORIZONTAL:
        CenterHorizontally();
        break;
    case ID_CENTER_VERTICAL:
        CenterVertically();
        break;
    case ID_DEFAULT_VALUES:
        OnDefaultValues();
        break;
    case ID_INCREASE_HORIZONTAL:
        OnIncreaseHorizontal();
        break;
    case ID_DECREASE_HORIZONTAL:
        OnDecreaseHorizontal();
        break;
    case ID_INCREASE_VERTICAL:
        OnIncreaseVertical();
        break;
    case ID_DECREASE_VERTICAL:
        OnDecreaseVertical();
        break;
    case ID_EDIT_TAB_ORDER:
        ToggleTabOrderMode();
        break;
    case ID_MOVE_SELECTION_UP:
        OnMoveSelectionUp();
        break;
    case ID_MOVE_SELECTION_DOWN:
        OnMoveSelectionDown();
        break;
    case ID_REORDER_SELECTION:
        ReorderSelection();
        break;
    case ID_GROUP_SELECTION:
        GroupSelection();
        break;
    case ID_SHIFT_SELECTION:
        ShiftSelection();
        break;
    case ID_ALIGN_LEFT:
        OnAlignLeft();
        break;
    case ID_ALIGN_TOP:
        OnAlignTop();
        break;
    case ID_ALIGN_RIGHT:
        OnAlignRight();
        break;
    case ID_ALIGN_BOTTOM:
        OnAlignBottom();
        break;
    case ID_SPACE_ACROSS:
        OnSpaceAcross();
        break;
    case ID_SPACE_DOWN:
        OnSpaceDown();
        break;
    case ID_DEFAULT_XGAP:
        ApplyDefaultXGap();
        break;
    case ID_DEFAULT_YGAP:
        ApplyDefaultYGap();
        break;
    case ID_MOVE_TO_FRONT:
        MoveSelectionToFront();
        break;
    case ID_MOVE_TO_BACK:
        MoveSelectionToBack();
        break;
    default:
        return false;
    }
    return true;
}

} // namespace TheTovrik
