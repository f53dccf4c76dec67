/*
 * Shows the records of a tree field as nodes and reports what the user does with them. Each node
 * carries a pointer to its TreeFieldItem, and the record holds the node's handle, so either leads
 * to the other. Tree events look up the record with RecordOf and go out through Tell. A user's
 * selection marks the owner, which blocks further ones until the mark is taken off; selections by
 * program skip this. Colours are worked out per item and pushed to the nodes whenever a colour
 * setting changes.
 */
#include "controls/KQTreeCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"

namespace TheTovrik {

using namespace platform;

KQTreeCtrl::KQTreeCtrl() : backColor_(GetSysColor(COLOR_WINDOW)), textColor_(GetSysColor(COLOR_WINDOWTEXT)) {}

KQTreeCtrl::~KQTreeCtrl() {
    DestroyWindow();
}

bool KQTreeCtrl::Create(const RECT& rect, Window* parent, DWORD, COLORREF textColor, COLORREF backColor) {
    textColor_ = textColor;
    backColor_ = backColor;
    if (!CreateTree(parent, rect, kControlId))
        return false;
    SetBkColor(backColor_);
    TreeControl::SetTextColor(textColor_);
    return true;
}

void KQTreeCtrl::SetFont(const std::string& face, int height, int weight) {
    SetItemFont(face, height, weight);
}

void KQTreeCtrl::SetBackColor(COLORREF color) {
    backColor_ = color;
    SetBkColor(color);
    // Items without a colour of their own had the old default pushed to them, so they must be
    // coloured again.
    ApplyAllColors();
}

void KQTreeCtrl::SetTextColor(COLORREF color) {
    textColor_ = color;
    TreeControl::SetTextColor(color);
    ApplyAllColors();
}

void KQTreeCtrl::SetItemBackColors(const std::vector<COLORREF>& colors) {
    itemBackColors_ = colors;
    hasItemBackColors_ = true;
    ApplyAllColors();
}

void KQTreeCtrl::SetItemTextColors(const std::vector<COLORREF>& colors) {
    itemTextColors_ = colors;
    hasItemTextColors_ = true;
    ApplyAllColors();
}

// Looks the colour up by the record's index, not its place in the tree. With three colours, index
// 2 takes the last one, while index 3 or -1 falls back to the default.
COLORREF KQTreeCtrl::ItemTextColor(const TreeFieldItem& item) const {
    if (hasItemTextColors_ && item.index >= 0 && static_cast<size_t>(item.index) < itemTextColors_.size())
        return itemTextColors_[static_cast<size_t>(item.index)];
    return textColor_;
}

COLORREF KQTreeCtrl::ItemBackColor(const TreeFieldItem& item) const {
    if (hasItemBackColors_ && item.index >= 0 && static_cast<size_t>(item.index) < itemBackColors_.size())
        return itemBackColors_[static_cast<size_t>(item.index)];
    return backColor_;
}

void KQTreeCtrl::ApplyColors(const TreeFieldItem& item) {
    SetItemColors(item.handle, ItemTextColor(item), ItemBackColor(item));
}

void KQTreeCtrl::ApplyAllColors() {
    // Before the window exists there are no nodes to colour; the settings are kept in the members.
    if (GetSafeHwnd() == 0)
        return;
    for (HTREEITEM handle : GetAllItems()) {
        if (const TreeFieldItem* record = RecordOf(handle))
            ApplyColors(*record);
    }
}

// Reuses an existing root node, giving it the new text and record, so the nodes below it stay.
// Only the root's text is cut to kMaxRootText.
void KQTreeCtrl::SetRootItem(TreeFieldItem& item) {
    const std::string text = item.text.substr(0, kMaxRootText);
    HTREEITEM root = GetRootItem();
    if (root)
        SetItemText(root, text);
    else
        root = TreeControl::InsertItem(text, 0, 0, 0);
    // The node keeps the record's address, so the record must not move or be destroyed while the
    // node exists.
    SetItemData(root, reinterpret_cast<uintptr_t>(&item));
    item.handle = root;
    ApplyColors(item);
}

void KQTreeCtrl::InsertItem(TreeFieldItem& item, HTREEITEM parent) {
    item.handle =
        TreeControl::InsertItem(item.text, parent, reinterpret_cast<uintptr_t>(&item), item.imageIndex);
    ApplyColors(item);
}

void KQTreeCtrl::UpdateItem(TreeFieldItem& item) {
    SetItemText(item.handle, item.text);
    SetItemStateImage(item.handle, item.imageIndex);
    ApplyColors(item);
}

// The flag makes OnSelChanged ignore the change this call causes; without it the field would be
// marked as if the user had chosen.
void KQTreeCtrl::SelectItem(HTREEITEM item) {
    if (item == GetSelectedItem())
        return;
    selectingByProgram_ = true;
    TreeControl::SelectItem(item);
    selectingByProgram_ = false;
}

void KQTreeCtrl::DeleteItem(TreeFieldItem& item) {
    if (item.handle)
        TreeControl::DeleteItem(item.handle);
    // Clears the link so that a second call does not delete through an old handle.
    item.handle = 0;
}

void KQTreeCtrl::Expand(TreeFieldItem& item, bool expand) {
    TreeControl::Expand(item.handle, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

bool KQTreeCtrl::IsMarked() const {
    return owner_ && owner_->IsMarked();
}

// Gives null for no item, and also for a node whose data is 0.
TreeFieldItem* KQTreeCtrl::RecordOf(HTREEITEM item) const {
    return item ? reinterpret_cast<TreeFieldItem*>(GetItemData(item)) : nullptr;
}

// The handler takes precedence and is the only way the code gets out; the container is told
// without it.
void KQTreeCtrl::Tell(TreeFieldItem& item, int code) {
    if (notify_)
        notify_(item, code);
    else if (owner_)
        TellContainer(*owner_);
}

void KQTreeCtrl::OnRightClick(HTREEITEM item) {
    TreeFieldItem* record = RecordOf(item);
    if (!record)
        return;
    // The user's own selection: reported like a click's.
    if (item != GetSelectedItem())
        TreeControl::SelectItem(item);
    Tell(*record, kRightClick);
}

void KQTreeCtrl::OnItemExpanding(HTREEITEM item, UINT action) {
    // Drawing stays off until OnItemExpanded turns it on again, so the nodes a handler adds on
    // kExpanded appear together.
    SetRedraw(false);
    if (item != GetSelectedItem() && action == TVE_EXPAND)
        TreeControl::SelectItem(item);
}

void KQTreeCtrl::OnItemExpanded(HTREEITEM item, UINT action) {
    if (action == TVE_EXPAND) {
        if (TreeFieldItem* record = RecordOf(item))
            Tell(*record, kExpanded);
    }
    // Outside the test because a collapse turned drawing off as well.
    SetRedraw(true);
}

void KQTreeCtrl::OnSelChanged(HTREEITEM item) {
    if (IsMarked() || selectingByProgram_)
        return;
    TreeFieldItem* record = RecordOf(item);
    if (!record)
        return;
    // Marked before Tell, so a selection change raised while the notification runs is already
    // refused. A node without a record has returned above and leaves the field unmarked.
    if (owner_)
        owner_->SetMarked(true);
    Tell(*record, kSelected);
}

void KQTreeCtrl::SetOwner(BaseField* field) {
    owner_.Reset(field);
}

} // namespace TheTovrik
