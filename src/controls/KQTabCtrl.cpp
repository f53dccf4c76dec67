/*
 * Builds one tab per row of a parsed list and reports the user's choice to the owner. Rows and
 * tabs share their index, which is the value the owner receives. A TabField handles the change
 * itself; another kind of field gets the index as its integer value.
 */
#include "controls/KQTabCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "fields/TabField.h"

namespace TheTovrik {

using namespace platform;

KQTabCtrl::KQTabCtrl() : backColor_(GetSysColor(COLOR_WINDOW)) {}

KQTabCtrl::~KQTabCtrl() {
    DestroyWindow();
}

bool KQTabCtrl::Create(const RECT& rect, Window* parent) {
    return CreateTabs(parent, rect, kControlId);
}

void KQTabCtrl::SetOwner(BaseField* field) {
    owner_ = field;
    if (!field)
        return;
    backColor_ = ListBackgroundColor(*field);
    if (GetSafeHwnd() != 0)
        SetControlBackground(backColor_);
}

void KQTabCtrl::SetTabList(const std::string& listText) {
    text_ = listText;
    tabList_.SetText(listText.c_str(), -1);
    DeleteAllItems();
    for (int row = 0; row < tabList_.GetRowCount(); ++row) {
        const std::string* name = tabList_.GetShortName(row);
        // A row without a short name still gets a tab, with an empty label, because skipping it
        // would shift the indexes of the tabs after it.
        InsertItem(row, name ? *name : std::string());
    }
}

void KQTabCtrl::OnSelChange() {
    if (!owner_)
        return;
    if (auto* tabs = dynamic_cast<TabField*>(owner_.Get())) {
        tabs->OnTabChanged(GetCurSel());
        return;
    }
    // The field selects the item and tells its container.
    owner_->SetIntValue(GetCurSel());
    TellContainer(*owner_);
}

} // namespace TheTovrik
