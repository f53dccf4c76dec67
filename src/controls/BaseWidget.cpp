#include "controls/BaseWidget.h"

#include "controls/DialogPlacement.h"
#include "controls/EditorLayouts.h"
#include "fields/BaseField.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/WidgetFactory.h"
#include "fields/WidgetHost.h"
#include "lists/StringMapping.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowStacking.h"

#include <cstdlib>
#include <string>

namespace TheTovrik {

using namespace platform;

BaseWidget::BaseWidget(WidgetHost* host) : BaseDialog(nullptr, false), host_(host) {
    if (host_)
        host_->SetActiveWidget(this);
}

void BaseWidget::SetState(int32_t state) {
    state_ = state;
    UpdateDisplay();
}

void BaseWidget::SetBlankable(bool blankable) {
    blankable_ = blankable;
    UpdateDisplay();
}

void BaseWidget::SetManual(int32_t manual) {
    manual_ = manual;
    UpdateDisplay();
}

void BaseWidget::SetManualSupportMask(int mask) {
    manualSupportMask_ = mask;
    UpdateDisplay();
}

void BaseWidget::SetTitle(const char* title) {
    if (!title || title[0] == '\0' || title[0] == ' ' || IsKeyDown(VK_CONTROL))
        return;
    std::string caption = kCaptionFormat;
    caption.replace(caption.find("%s"), 2, title);
    SetWindowText(caption);
}

bool BaseWidget::LoadInterface(const char* name) {
    // The editors' own layouts are built when the first editor opens, not at start-up.
    EditorLayouts::Register();
    return LoadFieldList(name, host_ ? host_->GetInterfaceLoader() : nullptr);
}

void BaseWidget::CreateAndShow(bool noCaption) {
    SetTemplateStyle(noCaption ? kCaptionlessStyle : kDialogStyle);
    if (!CreateIndirect(host_ ? host_->GetParentWindow() : nullptr))
        return;
    ShowWindow(true);
    // Shown is not yet active here: without the focus, typing goes elsewhere and no focus loss
    // would ever close the editor.
    SetActiveWindow();
    SetFocus();
    auto* field = dynamic_cast<BaseField*>(host_.Get());
    FieldList* hostList = field ? field->GetFieldList() : nullptr;
    const FieldListContainer* hostWindow = hostList ? hostList->GetContainer() : nullptr;
    if (hostList && hostList->IsFocusMode() && !(hostWindow && hostWindow->IsTypingFocus())) {
        openedInFocusMode_ = true;
        if (GetFieldList())
            GetFieldList()->BeginFocusMode(nullptr);
    }
}

void BaseWidget::Close(int result) {
    // A key that closes may be followed by its character before the window is gone.
    if (IsEnded())
        return;
    if (host_)
        host_->ReleaseWidget(result == IDOK);
    EndDialog(result);
    PostMessage(WM_CLOSE);
}

Window* BaseWidget::GetTypeAheadWindow() {
    if (!IsEnded())
        return BaseDialog::GetTypeAheadWindow();
    return host_ ? host_->GetParentWindow() : nullptr;
}

InterfaceLoader* BaseWidget::GetInterfaceLoader() {
    return host_ ? host_->GetInterfaceLoader() : nullptr;
}

void BaseWidget::OnKillFocus(Window* newFocus) {
    BaseDialog::OnKillFocus(newFocus);
    if (GetFieldList() && GetFieldList()->GetActiveWidget())
        return;
    if (IsEnded())
        return;
    // A window control of the editor's own fields is still the editor.
    for (Window* inside = newFocus; inside; inside = inside->GetParent()) {
        if (inside == this)
            return;
    }
    // A window held behind a modal dialog takes no input and hands the keyboard straight back:
    // the window system gave it for a click there, or applied an activation late. The user has
    // not left the editor, and closing it would drop what was typed.
    if (newFocus && !newFocus->IsWindowEnabled())
        return;
    // Nor has the user left it when the keyboard leaves the program as a whole (another
    // application, or the window manager holding it for a moment between windows, as openbox did
    // under load): it comes back to the editor, and closing would drop what was typed. Another
    // window of the program taking it ends the editor.
    if (!newFocus && !platform::IsProgramActive())
        return;
    Close(ResultOnFocusLoss());
    if (host_)
        host_->RestoreFocus(newFocus);
}

void BaseWidget::PlaceWindow() {
    RECT usable = GetDesktopRect();
    usable.bottom -= kReservedBottom;
    FitToScreen(usable);
    usable = GetDesktopRect();
    usable.bottom -= kReservedBottom;
    const RECT field = host_ ? host_->GetScreenRect() : RECT{};
    MoveWindow(PlaceBesideField(NeededSize(), field, usable));
}

bool BaseWidget::HasPercentHost() const {
    const auto* field = dynamic_cast<const BaseField*>(host_.Get());
    return field && field->GetFormat() >= kPercentFormatFirst && field->GetFormat() <= kPercentFormatLast;
}

ButtonField* BaseWidget::FindButton(int id) const {
    FieldList* list = GetFieldList();
    return list ? dynamic_cast<ButtonField*>(list->FindField(id)) : nullptr;
}

void BaseWidget::ShareButtonList(int holderId, int firstId, int count) {
    ButtonField* holder = FindButton(holderId);
    for (int i = 0; holder && i < count; ++i) {
        if (ButtonField* button = FindButton(firstId + i)) {
            if (button != holder)
                button->SetListRef(holder->GetStringMappingRef());
            button->SetFormat(i);
        }
    }
}

void BaseWidget::ReplaceButtonList(int holderId, const std::string& text) {
    ButtonField* holder = FindButton(holderId);
    if (!holder)
        return;
    std::string old;
    holder->GetListText(old);
    if (old != text)
        holder->SetListText(text.c_str());
}

void BaseWidget::SelectButtonGroup(int holderId, int value) {
    if (ButtonField* holder = FindButton(holderId))
        holder->UpdateSelectGroup(value, holder->GetStringMappingRef());
}

int BaseWidget::ShownNumber(const ButtonField& button) {
    const StringMapping* items = button.GetStringMapping();
    const std::string* text = items ? items->GetShortName(button.GetFormat()) : nullptr;
    return text ? std::atoi(text->c_str()) : 0;
}

ValueWidget* BaseWidget::OpenNestedKeyPad(int buttonId) {
    ButtonField* button = FindButton(buttonId);
    WidgetFactory* factory = GetWidgetFactory();
    return SetUpNested(button && factory ? factory->CreateKeyPadWidget(*button) : nullptr);
}

ValueWidget* BaseWidget::SetUpNested(ValueWidget* nested) const {
    if (!nested)
        return nullptr;
    nested->SetBlankable(blankable_);
    nested->SetManual(manual_);
    nested->SetState(state_);
    nested->SetManualSupportMask(manualSupportMask_);
    return nested;
}

} // namespace TheTovrik
