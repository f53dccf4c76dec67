/*
 * Turns a click into a field value and lets the field decide what the button shows. Create applies
 * the check state and background, and Tab hands the focus on through the owner.
 */
#include "controls/KQRadioButtonCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "platform/gui/KeyState.h"

namespace TheTovrik {

using namespace platform;

KQRadioButtonCtrl::~KQRadioButtonCtrl() {
    DestroyWindow();
}

bool KQRadioButtonCtrl::Create(const RECT& rect, Window* parent, DWORD, int checked,
                               const std::string& label) {
    if (!CreateButton(parent, rect, kControlId, Kind::RadioButton, label))
        return false;
    label_ = label;
    SetCheck(checked);
    SetControlBackground(backColor_);
    return true;
}

void KQRadioButtonCtrl::OnClicked() {
    if (!owner_)
        return;
    // Read before the field is told: an unchecked button (0) sends 1, a checked one sends 0.
    owner_->SetIntValue(GetCheck() == 0 ? 1 : 0);
    TellContainer(*owner_);
}

bool KQRadioButtonCtrl::PreTranslateKeyDown(UINT key) {
    if (key != VK_TAB || !owner_)
        return false;
    MoveFocusFromControl(*owner_, IsKeyDown(VK_SHIFT), false);
    return true;
}

} // namespace TheTovrik
