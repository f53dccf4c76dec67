/*
 * Fills a combo box from the rows of its field's string mapping and carries choices and typed text
 * back to the field. A chosen row travels as its integer value, while typed text travels as a
 * string, cut to kMaxText. The owner has to be set before the items are built, because the mapping
 * is looked up through it.
 */
#include "controls/KQComboBoxCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "lists/StringMapping.h"
#include "platform/gui/KeyState.h"

#include <algorithm>

namespace TheTovrik {

using namespace platform;

KQComboBoxCtrl::KQComboBoxCtrl() = default;

KQComboBoxCtrl::~KQComboBoxCtrl() {
    DestroyWindow();
}

int KQComboBoxCtrl::ScaledItemHeight(int newHeight, int creationHeight, int createdWindowHeight) {
    if (creationHeight == 0)
        return 0;
    // With a creation height of 20, a created window height of 24 and a new height of 40, this is
    // 40 / 20 * 24 - 5.5 = 42.5, cut to 42.
    return static_cast<int>(static_cast<double>(newHeight) / creationHeight * createdWindowHeight - 5.5);
}

bool KQComboBoxCtrl::Create(const RECT& rect, Window* parent, DWORD extraStyle) {
    creationRect_ = rect;
    if (!CreateComboBox(parent, rect, kControlId, (extraStyle & kKindMask) != kDropDownList))
        return false;
    // The rectangle's height is that of the open list; the closed box keeps its own.
    PlaceInDropRect(rect, 0);
    RebuildItems();
    // Replaces the row RebuildItems picked, so a caller that wants the field's value shown must
    // call SelectByValue afterwards.
    SetCurSel(0);
    ClearEditSel();
    createdWindowRect_ = GetWindowRect();
    return true;
}

StringMapping* KQComboBoxCtrl::OwnerMapping() const {
    if (!owner_ || !owner_->GetFieldList())
        return nullptr;
    return owner_->GetFieldList()->GetStringMappings().Lookup(owner_->GetId());
}

void KQComboBoxCtrl::RebuildItems() {
    ResetContent();
    const StringMapping* mapping = OwnerMapping();
    if (!mapping)
        return;
    const int32_t current = owner_->GetIntValue();
    for (int row = 0; row < mapping->GetRowCount(); ++row) {
        const std::string* name = mapping->GetShortName(row);
        const int32_t value = mapping->GetValue(row);
        const int index = AddString(name ? *name : std::string(), value);
        // No break: if two rows share the value, the later one ends up selected, whereas
        // SelectByValue stops at the first.
        if (value == current)
            SetCurSel(index);
    }
}

// A value that no item carries leaves the selection as it was.
void KQComboBoxCtrl::SelectByValue(int32_t value) {
    for (int index = 0; index < GetCount(); ++index) {
        if (GetItemData(index) == value) {
            SetCurSel(index);
            ClearEditSel();
            return;
        }
    }
}

void KQComboBoxCtrl::SetBounds(const RECT& rect) {
    PlaceInDropRect(rect, ScaledItemHeight(rect.Height(), creationRect_.Height(), createdWindowRect_.Height()));
    ClearEditSel();
}

void KQComboBoxCtrl::AdjustDropWidth() {
    int width = 0;
    for (int index = 0; index < GetCount(); ++index)
        width = std::max(width, GetTextExtent(GetLBText(index)));
    if (HasVerticalScrollPosition())
        width += GetVerticalScrollBarWidth();
    // One more digit's width keeps the longest name off the edge.
    width += GetTextExtent("0");
    SetDroppedWidth(width);
}

void KQComboBoxCtrl::GiveSelectionToField() {
    const int index = GetCurSel();
    if (!owner_ || index < 0)
        return;
    const int32_t value = GetItemData(index);
    // Both the end of a selection and the closing of the list lead here; once the field holds the
    // value, the second call stops without telling the container again.
    if (value == owner_->GetIntValue())
        return;
    owner_->SetIntValue(value);
    TellContainer(*owner_);
}

void KQComboBoxCtrl::OnEditChange() {
    if (owner_)
        owner_->SetStringValue(GetText().substr(0, kMaxText).c_str());
}

bool KQComboBoxCtrl::PreTranslateKeyDown(UINT key) {
    if (key != VK_RETURN && key != VK_TAB)
        return false;
    // Without a field, Enter is still swallowed, but Tab is left to the toolkit.
    if (!owner_)
        return key == VK_RETURN;
    const std::string text = GetText().substr(0, kMaxText);
    if (FindStringExact(text) < 0) {
        owner_->SetStringValue(text.c_str());
        TellContainer(*owner_);
    }
    if (key == VK_RETURN)
        return true;
    MoveFocusFromControl(*owner_, IsKeyDown(VK_SHIFT), false);
    return true;
}

void KQComboBoxCtrl::SetOwner(BaseField* field) {
    owner_.Reset(field);
}

} // namespace TheTovrik
