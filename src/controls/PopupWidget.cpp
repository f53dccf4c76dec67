/*
 * Fills a popup with clones of the fields a popup button names, lays them out above an OK and a
 * Cancel key, and closes with the matching result. LoadFromPopupButton drives the work in a fixed
 * order: copy, move to the corner, add the keys, sort, place the window. The field list owns the
 * clones, and the accessor built over that list exposes their values. OnFieldEvent then either
 * closes the popup or marks the edited clone as pending.
 */
#include "controls/PopupWidget.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldListValueAccessor.h"
#include "fields/FieldType.h"
#include "fields/PopupButtonField.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

namespace TheTovrik {

using namespace platform;

PopupWidget::PopupWidget(WidgetHost* host) : BaseWidget(host) {
    // The list starts empty; the copies and keys arrive in LoadFromPopupButton.
    SetFieldList(std::make_unique<FieldList>(0));
    CreateAndShow(false);
}

// Defined here because the header only forward declares FieldListValueAccessor, and destroying the
// unique_ptr needs the complete type.
PopupWidget::~PopupWidget() = default;

void PopupWidget::CopyFields(const FieldList& screen) {
    auto* button = dynamic_cast<PopupButtonField*>(GetHost());
    FieldList* list = GetFieldList();
    // Without a popup button as host the loop does not run at all.
    for (int i = 0; button && i < button->GetPopupFieldCount(); ++i) {
        const BaseField* original = screen.FindField(button->GetPopupFieldId(i));
        if (!original)
            continue;
        std::unique_ptr<BaseField> copy = original->Clone();
        // The copy is shown even where the screen hides its original.
        copy->SetVisible(true);
        // The list owns what it takes.
        if (copy->SetFieldList(list, -1))
            copy.release();
    }
}

// Shifts all copies by one common offset, keeping their distances. If the leftmost edge is 120 and
// the topmost 80, a field at (150, 80) moves to (35, 5).
void PopupWidget::MoveToCorner() {
    FieldList* list = GetFieldList();
    int left = INT_MAX;
    int top = INT_MAX;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        const BaseField* field = list->GetFieldAt(i);
        if (!field->IsVisible() || field->GetWidth() <= 0 || field->GetHeight() <= 0)
            continue;
        left = std::min(left, field->GetLeft());
        top = std::min(top, field->GetTop());
    }
    // No visible field with a size was found, so there is no corner to measure from.
    if (left == INT_MAX)
        return;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* field = list->GetFieldAt(i);
        field->SetRect(field->GetLeft() + kMargin - left, field->GetTop() + kMargin - top, field->GetWidth(),
                       field->GetHeight());
    }
}

void PopupWidget::AddKeys() {
    FieldList* list = GetFieldList();
    int32_t largest = 0;
    for (int i = 0; i < list->GetFieldCount(); ++i)
        largest = std::max(largest, list->GetFieldAt(i)->GetId());
    // Ids above the largest copied one cannot clash with a copy: with ids 12 and 40, OK gets 41
    // and Cancel 42.
    okId_ = largest + 1;
    cancelId_ = okId_ + 1;
    // Extent and count are taken before the keys exist, so both describe the copies alone.
    const SIZE extent = list->GetExtent();
    const int fieldCount = list->GetFieldCount();
    BaseField* ok = BaseField::Create(FT_PUSHBUTTON, okId_, list);
    BaseField* cancel = BaseField::Create(FT_PUSHBUTTON, cancelId_, list);
    if (!ok || !cancel)
        return;
    ok->SetTitle(kOkTitle);
    cancel->SetTitle(kCancelTitle);
    const int top = extent.cy + kMargin;
    // The keys need 2 * 105 + 5 = 215. In a group 315 wide, OK starts at 50 and Cancel at 160.
    const int both = 2 * kKeyWidth + kMargin;
    if (both <= extent.cx) {
        const int left = (extent.cx - both) / 2;
        ok->SetRect(left, top, kKeyWidth, kKeyHeight);
        cancel->SetRect(left + kKeyWidth + kMargin, top, kKeyWidth, kKeyHeight);
        return;
    }
    ok->SetRect(kMargin, top, kKeyWidth, kKeyHeight);
    cancel->SetRect(kKeyWidth + 2 * kMargin, top, kKeyWidth, kKeyHeight);
    // The group is centred over the keys instead.
    const int shift = (both - extent.cx) / 2;
    // Stopping at the old count keeps the keys in place, provided they were added behind the
    // copies. A group 115 wide moves right by 50.
    for (int i = 0; i < fieldCount; ++i) {
        BaseField* field = list->GetFieldAt(i);
        field->SetRect(field->GetLeft() + shift, field->GetTop(), field->GetWidth(), field->GetHeight());
    }
}

void PopupWidget::PutInReadingOrder() {
    FieldList* list = GetFieldList();
    // Works on a snapshot, because reordering the list while walking it by index would change
    // which field an index means.
    std::vector<BaseField*> fields;
    for (int i = 0; i < list->GetFieldCount(); ++i)
        fields.push_back(list->GetFieldAt(i));
    std::stable_sort(fields.begin(), fields.end(), [](const BaseField* a, const BaseField* b) {
        return std::tuple(a->GetTop(), a->GetLeft()) < std::tuple(b->GetTop(), b->GetLeft());
    });
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i == 0)
            list->SendToBack(fields[i]);
        else
            list->PlaceAfter(fields[i], fields[i - 1]);
    }
}

void PopupWidget::LoadFromPopupButton() {
    auto* button = dynamic_cast<PopupButtonField*>(GetHost());
    WidgetFactory* factory = GetWidgetFactory();
    FieldList* screen = !button ? nullptr : factory ? factory->GetTopLevelFieldList(*button) : button->GetFieldList();
    FieldList* list = GetFieldList();
    if (!screen || !list)
        return;
    list->SetBackgroundColorIndex(screen->GetBackgroundColorIndex());
    const bool focusMode = screen->IsFocusMode();
    CopyFields(*screen);
    MoveToCorner();
    // Checked before AddKeys, since the two keys would raise the count above one.
    if (list->GetFieldCount() == 1 && list->GetFieldAt(0)->GetType() == FT_CAPTION) {
        plainField_ = list->GetFieldAt(0);
        plainField_->SetState(BaseField::kStateNormal);
    }
    AddKeys();
    accessor_ = std::make_unique<FieldListValueAccessor>(list);
    // Sorting after AddKeys gives the keys their place in the order as well.
    PutInReadingOrder();
    PlaceWindow();
    Invalidate();
    // Opened from the keyboard, the popup is walked by keyboard too, from its first field.
    if (focusMode)
        list->BeginFocusMode(nullptr);
}

void PopupWidget::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    if (field->GetId() == okId_) {
        // The state is set before closing; Cancel leaves it at kStateNormal, which is how the two
        // endings differ.
        if (plainField_)
            plainField_->SetState(BaseField::kStateBlank);
        Close(IDOK);
    } else if (field->GetId() == cancelId_) {
        Close(IDCANCEL);
    } else {
        // Pending until the screen takes the popup's values.
        field->SetManual(BaseField::kManualLocal);
    }
}

} // namespace TheTovrik
