#include "fields/CheckStateField.h"

#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

CheckStateField::CheckStateField(int32_t id, FieldList* list, int32_t type, const char* title)
    : BaseField(id, list, type) {
    SetIntValue(0);
    SetTitle(title);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

CheckStateField::CheckStateField(const CheckStateField& other)
    : BaseField(other), value_(other.value_), controlInert_(other.controlInert_) {}

bool CheckStateField::SetIntValue(int32_t value) {
    const bool changed = value != value_;
    if (changed) {
        value_ = value;
        if (controlCreated_)
            control_->SetCheckState(value);
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

void CheckStateField::FormatText() {
    SetDisplayText(GetTitle());
}

bool CheckStateField::SetTitle(const char* title) {
    const bool changed = BaseField::SetTitle(title);
    if (changed) {
        FormatText();
        if (controlCreated_)
            control_->SetCaption(GetTitle());
    }
    return changed;
}

bool CheckStateField::CreateControl(bool inert) {
    // One window per field: a second request keeps the first.
    if (controlCreated_)
        return true;
    controlInert_ = inert;
    if (!control_) {
        ControlFactory* factory = GetControlFactory();
        if (factory)
            control_ = MakeControl(*factory);
        if (!control_)
            return false;
    }
    FieldList* list = GetFieldList();
    platform::Window* parent =
        list && list->GetContainer() ? list->GetContainer()->GetContainerWnd() : nullptr;
    controlCreated_ = control_->Create(GetRect(), parent, JustifyStyle(), value_, GetTitle());
    if (controlCreated_ && AppliesFlagsOnCreate()) {
        control_->Show(IsVisible());
        control_->Enable(IsEnabled());
    }
    if (controlCreated_ && inert)
        control_->Enable(false);
    return controlCreated_;
}

void CheckStateField::MoveControl(int left, int top, int right, int bottom) {
    if (controlCreated_)
        control_->SetBounds(platform::RECT{left, top, right, bottom});
}

platform::Window* CheckStateField::GetControlWindow() const {
    return controlCreated_ ? control_->GetWindow() : nullptr;
}

void CheckStateField::SetFocusMark(bool, platform::DC*) {
    if (controlCreated_)
        control_->TakeFocus();
}

bool CheckStateField::SetVisible(bool visible) {
    const bool changed = BaseField::SetVisible(visible);
    if (changed && controlCreated_ && !controlInert_)
        control_->Show(visible);
    return changed;
}

bool CheckStateField::SetEnabled(bool enabled) {
    const bool changed = BaseField::SetEnabled(enabled);
    if (changed && controlCreated_ && !controlInert_)
        control_->Enable(enabled);
    return changed;
}

void CheckStateField::FollowGeometry(bool changed) {
    if (changed && controlCreated_)
        control_->SetBounds(GetRect());
}

bool CheckStateField::SetRect(int left, int top, int width, int height) {
    FollowGeometry(BaseField::SetRect(left, top, width, height));
    return true;
}

bool CheckStateField::SetLeft(int left) {
    FollowGeometry(BaseField::SetLeft(left));
    return true;
}

bool CheckStateField::SetTop(int top) {
    FollowGeometry(BaseField::SetTop(top));
    return true;
}

bool CheckStateField::SetWidth(int width) {
    FollowGeometry(BaseField::SetWidth(width));
    return true;
}

bool CheckStateField::SetHeight(int height) {
    FollowGeometry(BaseField::SetHeight(height));
    return true;
}

void CheckStateField::Paint(platform::DC& dc) {
    if (!dc.IsPrinting() || !controlCreated_)
        return;
    const platform::COLORREF screen = control_->GetBrushColor();
    const bool swap = screen != kPrintBackground;
    if (swap)
        control_->SetBrushColor(kPrintBackground);
    PrintControl(dc);
    if (swap)
        control_->SetBrushColor(screen);
}

void CheckStateField::NotifyContainer() {
    FieldList* list = GetFieldList();
    if (list && list->GetContainer())
        list->GetContainer()->OnFieldEvent(this);
}

} // namespace TheTovrik
