/*
 * Links a button to the popup it opens and brings the popup's edits back into the screen's fields.
 * Click obtains the popup from the widget factory, titles it and has it load itself from the
 * button. AcceptWidgetValue and, for a popup opened on behalf of an owner, ReleaseWidget end in
 * CopyPopupValues, which copies just the ids held in popupFieldIds_. Painting hands the arrow to a
 * static helper that works on any BaseField, so it needs nothing from this class's own state.
 */
#include "fields/PopupButtonField.h"

#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldListValueAccessor.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <array>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

constexpr int kArrowInsetX = 5;
constexpr int kArrowInsetY = 2;

} // namespace

// The base is built as a cycle button and the type is replaced afterwards. Clearing the flags
// comes last, so that these set-up calls do not count as changes.
PopupButtonField::PopupButtonField(int32_t id, FieldList* list) : ButtonField(id, list, FT_CYCLEBUTTON) {
    SetType(FT_POPUPBUTTON);
    GetChangeFlags().Clear();
}

// The owner is not copied: a clone has none until SetOwnerField is called on it. The face is
// rebuilt from the first item.
PopupButtonField::PopupButtonField(const PopupButtonField& other)
    : ButtonField(other), popupFieldIds_(other.popupFieldIds_) {
    UpdateFromList();
}

std::unique_ptr<BaseField> PopupButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new PopupButtonField(*this));
}

int32_t PopupButtonField::GetPopupFieldId(int index) const {
    if (index < 0 || index >= GetPopupFieldCount())
        return 0;
    return popupFieldIds_[static_cast<size_t>(index)];
}

bool PopupButtonField::IsPopupField(int32_t id) const {
    return std::find(popupFieldIds_.begin(), popupFieldIds_.end(), id) != popupFieldIds_.end();
}

// The separate flag lets an owner have any id, 0 included, since 0 is also what is stored for no
// owner.
void PopupButtonField::SetOwnerField(const BaseField* owner) {
    hasOwner_ = owner != nullptr;
    ownerId_ = owner ? owner->GetId() : 0;
}

BaseField* PopupButtonField::GetOwnerField() const {
    FieldList* list = GetFieldList();
    // The owner is looked up afresh on each call. The type check below also rejects a different
    // kind of field that now carries the same id.
    BaseField* owner = hasOwner_ && list ? list->FindField(ownerId_) : nullptr;
    return owner && owner->GetType() == FT_DYNAMICPOPUPBUTTON ? owner : nullptr;
}

void PopupButtonField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* popup = factory ? factory->CreatePopupWidget(*this) : nullptr;
    if (!popup)
        return;
    const std::string& title = GetTitle();
    popup->SetTitle(title.empty() ? kDefaultPopupTitle : title.c_str());
    popup->LoadFromPopupButton();
}

// Walks the target list rather than popupFieldIds_, so fields are copied in the screen's order,
// and an id that is no longer on the screen is passed over.
void PopupButtonField::CopyPopupValues(platform::Window* widget) {
    // A null widget, or one that is not a ValueWidget, leaves source null and the method returns
    // without copying.
    auto* popup = dynamic_cast<ValueWidget*>(widget);
    FieldListValueAccessor* source = popup ? popup->GetValueAccessor() : nullptr;
    WidgetFactory* factory = GetWidgetFactory();
    // A popup opened from within a popup writes into the screen's own fields.
    FieldList* target = factory ? factory->GetTopLevelFieldList(*this) : GetFieldList();
    if (!source || !target)
        return;
    FieldListValueAccessor destination(target);
    FieldListContainer* container = target->GetContainer();
    for (int i = 0; i < target->GetFieldCount(); ++i) {
        const BaseField* field = target->GetFieldAt(i);
        const int32_t id = field->GetId();
        // Both accessors must stand on the same id before anything is copied; if either cannot
        // select it, the screen's field keeps what it has.
        if (!IsPopupField(id) || !source->SelectField(id) || !destination.SelectField(id))
            continue;
        // Group members that are neither value fields nor captions are skipped.
        if (dynamic_cast<const ValueField*>(field)) {
            destination.CopyValue(*source);
            destination.SetManual(source->GetManual());
            // Actions run inside the loop, so an action started here runs before the fields
            // further down the list have been copied.
            if (container)
                container->FireViewActions(id);
        } else if (field->GetType() == FT_CAPTION) {
            destination.SetState(source->GetState());
        }
    }
}

void PopupButtonField::AcceptWidgetValue(platform::Window* widget) {
    // Copying comes first, so that the container is notified once the fields hold the new values.
    CopyPopupValues(widget);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

platform::Window* PopupButtonField::ReleaseWidget(bool takeValue) {
    FieldList* list = GetFieldList();
    // Opened on behalf of a dynamic popup button, the button is not the list's pressed field, so
    // the list would not hand it the popup: the values are taken here before the owner reports.
    if (takeValue && list && list->GetPressedField() != this &&
        !(list->GetContainer() && list->GetContainer()->IsLocked()))
        CopyPopupValues(list->GetActiveWidget());
    if (BaseField* owner = GetOwnerField())
        owner->ReleaseWidget(takeValue);
    return ButtonField::ReleaseWidget(takeValue);
}

// Row 0 supplies the face: its short name becomes both display text and caption. Without items the
// present face stays.
void PopupButtonField::UpdateFromList() {
    const StringMapping* items = GetStringMapping();
    if (!items || items->GetRowCount() == 0)
        return;
    std::string caption;
    items->GetShortNameCopy(0, caption);
    SetDisplayText(caption);
    SetCaption(caption);
    SetSecondCaption({});
    const std::string* bitmap = items->GetBitmapResourceName(0);
    LoadBitmap(bitmap ? *bitmap : std::string());
}

void PopupButtonField::Paint(DC& dc) {
    SetIndicator(true);
    ButtonField::Paint(dc);
}

void PopupButtonField::PaintIndicator(DC& dc, RECT& face, int& textColor, int faceColor) {
    PaintPopupArrow(*this, dc, face, textColor, faceColor);
}

// Draws a triangle pointing right. For a face of (0, 0, 100, 20) the square is (85, 2, 95, 18),
// the corners are (95, 10), (85, 2) and (85, 18), and the face then ends at 85.
void PopupButtonField::PaintPopupArrow(BaseField& field, DC& dc, RECT& face, int& textColor, int faceColor) {
    ColorManager& colors = ColorManager::Instance();
    textColor = IsDefaultColor(field.GetForeColor()) ? kColorButtonFore : field.GetForeColor();
    if (field.IsEnabled())
        colors.SetTextColor(dc, textColor);
    else
        colors.SetTextColorBlend(dc, textColor, kDisabledTextWeight, faceColor, kDisabledFaceWeight);
    const int height = face.Height();
    const int half = height / 2;
    const RECT square{face.right - height + kArrowInsetX, face.top + kArrowInsetY, face.right - kArrowInsetX,
                      face.bottom - kArrowInsetY};
    // The remainder taken off the lower corner keeps the triangle symmetrical: at height 21 the
    // square runs from 2 to 19, the tip lies at 10 and the corners at 2 and 18.
    const std::array<POINT, 3> corners{POINT{square.right, (square.top + square.bottom) / 2},
                                       POINT{square.right - half, square.top},
                                       POINT{square.right - half, square.bottom - square.Height() % 2}};
    const platform::Pen oldPen = dc.SelectPen(platform::Pen::Null());
    // The brush reads the colour back from the DC instead of using textColor, so that a disabled
    // field's arrow gets the blended colour.
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(dc.GetTextColor()));
    dc.Polygon(corners);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    face.right = square.right - half;
}

} // namespace TheTovrik
