// The keyboard side of FieldList: focus mode, the searches that move the focus mark and the
// Tab order of the window controls.

#include "fields/BaseField.h"
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldGeometryOrderer.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "platform/gui/KeyState.h"

namespace TheTovrik {

namespace {

// Factor FindNeighbour puts on top and bottom coordinates before they reach the orderer, so a
// field with its top at 30 enters as 120 while left and right stay as they are.
constexpr int kVerticalWeight = 4;

} // namespace

// The filter is one function-local static, so the pointer stays valid for focusFilter_, which only
// borrows it. All callers share the object, and each call sets both prototype flags again.
const FieldFilter* FieldList::GetDefaultFocusFilter() {
    static FieldFilterGeneral filter;
    filter.GetPrototype().SetVisible(true);
    filter.GetPrototype().SetEnabled(true);
    return &filter;
}

// Does nothing while the mode is already on, so a second call does not switch to its filter. The
// mark returns to the field remembered in lastFocusId_ if the filter still accepts it, otherwise
// it goes to the first accepted field in list order.
void FieldList::BeginFocusMode(const FieldFilter* filter) {
    if (focusMode_)
        return;
    focusMode_ = true;
    focusFilter_ = filter ? filter : GetDefaultFocusFilter();
    // The last focus is kept as an id, not a pointer, so it is looked up afresh and a field
    // removed in the meantime is simply not found. A negative id means there is nothing to return
    // to.
    BaseField* field = lastFocusId_ >= 0 ? FindField(lastFocusId_) : nullptr;
    if (field && !Accepts(focusFilter_, *field))
        field = nullptr;
    for (size_t i = 0; !field && i < fields_.size(); ++i)
        if (Accepts(focusFilter_, *fields_[i]))
            field = fields_[i];
    if (!field) {
        // With no acceptable field the mode is switched off again. As focusField_ is still null
        // here, this also resets lastFocusId_ to -1.
        EndFocusMode();
        return;
    }
    focusField_ = field;
    // A field shows its focus mark by repainting, never through a device context; a client DC
    // here cost a dialog a surface of its whole window.
    field->SetFocusMark(true, nullptr);
    if (GetContainer())
        GetContainer()->OnFocusMarkMoved(*field);
}

// Stores the id of the marked field before dropping the pointer, so that the next BeginFocusMode
// can resume there.
void FieldList::EndFocusMode() {
    if (!focusMode_)
        return;
    focusMode_ = false;
    focusFilter_ = nullptr;
    if (!focusField_) {
        lastFocusId_ = -1;
        return;
    }
    // focusMode_ is already false at this point, so a field that asks IsFocusMode while its mark
    // is removed gets the new state.
    focusField_->SetFocusMark(false, nullptr);
    lastFocusId_ = focusField_->GetId();
    focusField_ = nullptr;
}

// Every focus move ends here. Null or a field the filter rejects returns false and leaves the old
// mark in place, which is why the searches may return such results.
bool FieldList::SetFocusField(BaseField* field) {
    if (!focusMode_ || !field || !Accepts(focusFilter_, *field))
        return false;
    // The old mark goes off before the new one goes on, so a field that already had the focus
    // still ends up marked.
    if (focusField_)
        focusField_->SetFocusMark(false, nullptr);
    focusField_ = field;
    field->SetFocusMark(true, nullptr);
    if (GetContainer())
        GetContainer()->OnFocusMarkMoved(*field);
    return true;
}

// The fallback runs when the first move fails. With fields A, B, C, D, focus on C and only B and C
// accepted, GetNextInOrder finds nothing after C and returns A, SetFocusField refuses it, and
// FocusFirstInOrder then marks B.
bool FieldList::FocusAsTab(bool backward) {
    return backward ? FocusLeft(false) || FocusLastInOrder() : FocusRight(false) || FocusFirstInOrder();
}

// True means the key is consumed, not that the focus moved: Tab and the arrows return true even
// outside focus mode, where the moves themselves do nothing. Return is passed on when the mode is
// off.
bool FieldList::OnKeyDown(platform::UINT, platform::UINT key) {
    const bool ctrl = platform::IsKeyDown(platform::VK_CONTROL);
    const bool shift = platform::IsKeyDown(platform::VK_SHIFT);
    switch (key) {
    case platform::VK_TAB:
        FocusAsTab(shift);
        return true;
    case platform::VK_RETURN:
        if (!focusMode_)
            return false;
        if (focusField_)
            ActivateField(focusField_);
        return true;
    case platform::VK_SPACE:
        if (focusMode_)
            EndFocusMode();
        else
            BeginFocusMode(nullptr);
        return true;
    case platform::VK_ESCAPE:
        EndFocusMode();
        return true;
    case platform::VK_PRIOR:
        // The last id is tried only when no accepted field has a smaller id, which makes Page Up
        // wrap around. The arrow keys have no such fallback.
        FocusUp(false) || FocusLastById();
        return true;
    case platform::VK_NEXT:
        FocusDown(false) || FocusFirstById();
        return true;
    case platform::VK_HOME:
        // Ctrl goes by id and takes precedence over Shift, which goes by list order; the plain key
        // goes by position.
        ctrl ? FocusFirstById() : shift ? FocusFirstInOrder() : FocusTopLeft();
        return true;
    case platform::VK_END:
        ctrl ? FocusLastById() : shift ? FocusLastInOrder() : FocusBottomRight();
        return true;
    case platform::VK_LEFT:
        // Ctrl turns off the geometric search: Left and Right then follow list order, Up and Down
        // follow ids.
        FocusLeft(!ctrl);
        return true;
    case platform::VK_UP:
        FocusUp(!ctrl);
        return true;
    case platform::VK_RIGHT:
        FocusRight(!ctrl);
        return true;
    case platform::VK_DOWN:
        FocusDown(!ctrl);
        return true;
    default:
        return false;
    }
}

// Testing focusMode_ first keeps the search from running without a focus filter. A search that
// yields null makes SetFocusField return false, and the mark stays.
bool FieldList::FocusRight(bool geometric) {
    return focusMode_ && SetFocusField(geometric ? FindHorizontalNeighbour(focusField_, false, focusFilter_)
                                                 : GetNextInOrder(focusField_, focusFilter_));
}

bool FieldList::FocusLeft(bool geometric) {
    return focusMode_ && SetFocusField(geometric ? FindHorizontalNeighbour(focusField_, true, focusFilter_)
                                                 : GetPrevInOrder(focusField_, focusFilter_));
}

bool FieldList::FocusDown(bool geometric) {
    return focusMode_ && SetFocusField(geometric ? FindVerticalNeighbour(focusField_, false, focusFilter_)
                                                 : GetNextById(focusField_, focusFilter_));
}

bool FieldList::FocusUp(bool geometric) {
    return focusMode_ && SetFocusField(geometric ? FindVerticalNeighbour(focusField_, true, focusFilter_)
                                                 : GetPrevById(focusField_, focusFilter_));
}

bool FieldList::FocusFirstInOrder() {
    return focusMode_ && SetFocusField(GetFirstInOrder(focusFilter_));
}

bool FieldList::FocusLastInOrder() {
    return focusMode_ && SetFocusField(GetLastInOrder(focusFilter_));
}

bool FieldList::FocusFirstById() {
    return focusMode_ && SetFocusField(GetFirstById(focusFilter_));
}

bool FieldList::FocusLastById() {
    return focusMode_ && SetFocusField(GetLastById(focusFilter_));
}

bool FieldList::FocusTopLeft() {
    return focusMode_ && SetFocusField(GetExtremeByPosition(true, focusFilter_));
}

bool FieldList::FocusBottomRight() {
    return focusMode_ && SetFocusField(GetExtremeByPosition(false, focusFilter_));
}

// A null field starts the scan before the first entry. For the last field, or one not in the list,
// the result is null, which lets FocusAsTab fall back to the first accepted field.
BaseField* FieldList::GetNextInOrder(const BaseField* field, const FieldFilter* filter) const {
    if (fields_.empty())
        return nullptr;
    if (!field && !filter)
        return fields_.front();
    const int last = GetFieldCount() - 1;
    const int start = field ? IndexOf(field) : -1;
    if (field && (start < 0 || start == last))
        return nullptr;
    for (int i = start + 1; i <= last; ++i)
        if (Accepts(filter, *fields_[i]))
            return fields_[i];
    // Whether accepted or not: callers that need an accepted field check it again.
    return fields_.front();
}

BaseField* FieldList::GetPrevInOrder(const BaseField* field, const FieldFilter* filter) const {
    if (fields_.empty())
        return nullptr;
    // Null starts one past the end, so with five fields the scan runs from index 4 down to 0.
    const int start = field ? IndexOf(field) : GetFieldCount();
    if (field && start <= 0)
        return nullptr;
    for (int i = start - 1; i >= 0; --i)
        if (Accepts(filter, *fields_[i]))
            return fields_[i];
    return fields_.back();
}

// One pass over the list in order. The predicate receives a null best until some field is taken,
// and it can also refuse a candidate outright; if nothing is taken the result is null.
template <class Pick> BaseField* FieldList::PickAccepted(const FieldFilter* filter, Pick better) const {
    BaseField* best = nullptr;
    for (BaseField* field : fields_)
        if (Accepts(filter, *field) && better(*field, best))
            best = field;
    return best;
}

// Finds the smallest id above that of the given field, or the smallest of all for null. From id 5
// in a list with ids 5, 9, 7, it takes 9 first and then replaces it with 7.
BaseField* FieldList::GetNextById(const BaseField* field, const FieldFilter* filter) const {
    return PickAccepted(filter, [field](const BaseField& candidate, const BaseField* best) {
        return (!field || candidate.GetId() > field->GetId()) && (!best || candidate.GetId() < best->GetId());
    });
}

BaseField* FieldList::GetPrevById(const BaseField* field, const FieldFilter* filter) const {
    return PickAccepted(filter, [field](const BaseField& candidate, const BaseField* best) {
        // The excluded id is skipped for a null field too, so GetLastById does not return it
        // either; GetNextById still can.
        return candidate.GetId() != kSkippedByPrevId && (!field || candidate.GetId() < field->GetId()) &&
               (!best || candidate.GetId() > best->GetId());
    });
}

// Ranks fields by left plus top. A field at left 10, top 40 gives 50 and one at left 30, top 10
// gives 40, so the second is the top left one. On equal sums the field earlier in the list stays.
BaseField* FieldList::GetExtremeByPosition(bool smallest, const FieldFilter* filter) const {
    return PickAccepted(filter, [smallest](const BaseField& candidate, const BaseField* best) {
        if (!best)
            return true;
        const int sum = candidate.GetLeft() + candidate.GetTop();
        const int bestSum = best->GetLeft() + best->GetTop();
        return smallest ? sum < bestSum : sum > bestSum;
    });
}

// Serves both directions with one orderer by swapping the axes. A rectangle with left 5, top 20,
// right 50, bottom 40 enters as 80, 5, 50 for a vertical search and as 5, 80, 160 for a horizontal
// one.
BaseField* FieldList::FindNeighbour(const BaseField* field, bool backward, bool vertical,
                                    const FieldFilter* filter) const {
    if (!field)
        return nullptr;
    FieldGeometryOrderer orderer;
    for (const BaseField* candidate : fields_) {
        // The focus field takes part even when the filter no longer accepts it.
        if (!Accepts(filter, *candidate) && candidate != focusField_)
            continue;
        const platform::RECT& r = candidate->GetRect();
        // Vertical distances weigh four times the horizontal ones.
        if (vertical)
            orderer.AddItem(candidate->GetId(), kVerticalWeight * r.top, r.left, r.right);
        else
            orderer.AddItem(candidate->GetId(), r.left, kVerticalWeight * r.top, kVerticalWeight * r.bottom);
    }
    // The id goes in as that of the starting field and is read back as the neighbour's when the
    // orderer reports success.
    int32_t id = field->GetId();
    return orderer.FindNeighbour(id, backward) ? FindField(id) : nullptr;
}

BaseField* FieldList::FindHorizontalNeighbour(const BaseField* field, bool backward,
                                              const FieldFilter* filter) const {
    return FindNeighbour(field, backward, false, filter);
}

BaseField* FieldList::FindVerticalNeighbour(const BaseField* field, bool backward,
                                            const FieldFilter* filter) const {
    return FindNeighbour(field, backward, true, filter);
}

namespace {

bool IsControlStop(const BaseField& field) {
    return field.IsVisible() && field.IsEnabled() && field.HasControl();
}

} // namespace

// Searches forward with a wrap and looks at the given field last. From index 3 of five it tries 4,
// then 0 to 3, so a lone stop returns itself. Null, an unknown field and the last field all start
// at 0.
BaseField* FieldList::GetNextControlField(const BaseField* field) const {
    if (fields_.empty())
        return nullptr;
    const int last = GetFieldCount() - 1;
    const int position = field ? IndexOf(field) : -1;
    const int start = position < 0 || position == last ? 0 : position + 1;
    for (int i = start; i <= last; ++i)
        if (IsControlStop(*fields_[i]))
            return fields_[i];
    for (int i = 0; i < start; ++i)
        if (IsControlStop(*fields_[i]))
            return fields_[i];
    // No field passes IsControlStop, so the result is not a control stop; null comes back only for
    // an empty list.
    return fields_.front();
}

// The mirror of GetNextControlField: from index 3 of five it tries 2, 1, 0, then 4 and 3. Null, an
// unknown field and the first field start at the end.
BaseField* FieldList::GetPrevControlField(const BaseField* field) const {
    if (fields_.empty())
        return nullptr;
    const int last = GetFieldCount() - 1;
    const int position = field ? IndexOf(field) : -1;
    const int start = position <= 0 ? last : position - 1;
    for (int i = start; i >= 0; --i)
        if (IsControlStop(*fields_[i]))
            return fields_[i];
    for (int i = last; i > start; --i)
        if (IsControlStop(*fields_[i]))
            return fields_[i];
    return fields_.back();
}

} // namespace TheTovrik
