/*
 * Opens the popup of another button in the same list as if it were this button's own. A click only
 * records the request and notifies the container; ShowPopup later lends this button's rectangle to
 * the target and clicks it. The closing popup comes back through ReleaseWidget, which turns the
 * prepared state into an answer and passes it to the container. In between, popupOpen_ keeps the
 * popup from being opened twice.
 */
#include "fields/DynamicPopupButtonField.h"

#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "fields/PopupButtonField.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

using platform::DC;
using platform::RECT;

DynamicPopupButtonField::DynamicPopupButtonField(int32_t id, FieldList* list)
    : ButtonField(id, list, FT_CYCLEBUTTON) {
    SetType(FT_DYNAMICPOPUPBUTTON);
    GetChangeFlags().Clear();
}

DynamicPopupButtonField::DynamicPopupButtonField(const DynamicPopupButtonField& other)
    : ButtonField(other), popupButtonFieldId_(other.popupButtonFieldId_) {}

std::unique_ptr<BaseField> DynamicPopupButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new DynamicPopupButtonField(*this));
}

bool DynamicPopupButtonField::SetFieldList(FieldOwner* list, int index) {
    return BaseField::SetFieldList(list, index);
}

PopupButtonField* DynamicPopupButtonField::GetTarget() const {
    FieldList* list = GetFieldList();
    // A field of another kind under the id counts as no target, just like an unknown id.
    return list ? dynamic_cast<PopupButtonField*>(list->FindField(popupButtonFieldId_)) : nullptr;
}

bool DynamicPopupButtonField::SetPopupButtonFieldId(int32_t id) {
    const bool changed = id != popupButtonFieldId_;
    popupButtonFieldId_ = id;
    MarkChange(F_POPUPBUTTONFIELDID, changed);
    ClearState();
    return changed;
}

bool DynamicPopupButtonField::SetPopupState(int32_t state) {
    const bool changed = state != popupState_;
    popupState_ = state;
    MarkChange(F_POPUPSTATE, changed);
    ClearState();
    return changed;
}

void DynamicPopupButtonField::Click() {
    // Asked again whatever the state was, and without the setter's State reset.
    popupState_ = kRequested;
    GetChangeFlags().Set(F_POPUPSTATE);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void DynamicPopupButtonField::AcceptWidgetValue(platform::Window* widget) {
    // The value of a real widget is not taken over by this button; only a null widget is passed on
    // to the base class.
    if (!widget)
        BaseField::AcceptWidgetValue(widget);
}

void DynamicPopupButtonField::ShowPopup() {
    PopupButtonField* target = GetTarget();
    if (!target || popupOpen_)
        return;
    const RECT& rect = GetRect();
    // The target is visible only while it is clicked and is hidden again straight after. Rectangle
    // and owner are set before the click, so both are in place when the popup opens.
    target->SetVisible(true);
    target->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
    target->SetOwnerField(this);
    target->Click();
    target->SetVisible(false);
    // Without an editor to show, nothing will close: the button stays free to show it again.
    FieldList* list = GetFieldList();
    popupOpen_ = list && list->GetActiveWidget();
}

platform::Window* DynamicPopupButtonField::ReleaseWidget(bool takeValue) {
    // Cleared before the state is checked, so the button can open its popup again whatever the
    // state is. Only the prepared state gives an answer: with state 2 and takeValue true the state
    // becomes 4, and a repeated call then stops at the check and reports nothing.
    popupOpen_ = false;
    if (popupState_ != kPrepared)
        return nullptr;
    SetPopupState(takeValue ? kAccepted : kCancelled);
    FieldList* list = GetFieldList();
    if (FieldListContainer* container = list ? list->GetContainer() : nullptr)
        container->OnFieldEvent(this);
    return nullptr;
}

void DynamicPopupButtonField::PaintIndicator(DC& dc, RECT& face, int& textColor, int faceColor) {
    PopupButtonField::PaintPopupArrow(*this, dc, face, textColor, faceColor);
}

void DynamicPopupButtonField::PaintPlaceholder(DC& dc, const RECT& face) {
    const std::string& title = GetTitle();
    const platform::POINT origin = TextOrigin(dc, face, title, GetJustify(), GetAlign());
    // The opaque flag fills the whole face with the background colour, also where the title does
    // not reach, and clipping cuts a long title at the edge.
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &face, title);
}

} // namespace TheTovrik
