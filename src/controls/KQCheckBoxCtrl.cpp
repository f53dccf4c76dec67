/*
 * Hands a check box's state to its field and its Tab key to the field's focus handling. The
 * background colour is kept in a member from construction on, so it can be chosen before the
 * window exists and is applied by Create.
 */
#include "controls/KQCheckBoxCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "platform/gui/KeyState.h"

namespace TheTovrik {

using namespace platform;

KQCheckBoxCtrl::KQCheckBoxCtrl() : backColor_(GetSysColor(COLOR_WINDOW)) {}

KQCheckBoxCtrl::~KQCheckBoxCtrl() {
    // Done here, while the members still exist for messages sent during destruction.
    DestroyWindow();
}

bool KQCheckBoxCtrl::Create(const RECT& rect, Window* parent, DWORD, int checked, const std::string& label) {
    if (!CreateButton(parent, rect, kControlId, Kind::AutoCheckBox, label))
        return false;
    label_ = label;
    SetCheck(checked);
    SetControlBackground(backColor_);
    return true;
}

void KQCheckBoxCtrl::SetOwner(BaseField* field) {
    owner_ = field;
    // A null field detaches the control and leaves its colour unchanged.
    if (field)
        SetBackColor(ListBackgroundColor(*field));
}

void KQCheckBoxCtrl::SetText(const std::string& label) {
    label_ = label;
    ButtonControl::SetText(label);
}

void KQCheckBoxCtrl::SetBackColor(COLORREF color) {
    backColor_ = color;
    if (GetSafeHwnd() != 0)
        SetControlBackground(color);
}

void KQCheckBoxCtrl::OnClicked() {
    if (!owner_)
        return;
    // The field gets the value first, so the container is told of the new state.
    owner_->SetIntValue(GetCheck());
    TellContainer(*owner_);
}

bool KQCheckBoxCtrl::PreTranslateKeyDown(UINT key) {
    if (key != VK_TAB || !owner_)
        return false;
    MoveFocusFromControl(*owner_, IsKeyDown(VK_SHIFT), false);
    // A button does nothing with Tab itself; the toolkit would move the focus once more.
    return true;
}

} // namespace TheTovrik
