/*
 * Owns a tree of named items and mirrors it into a tree control once there is one. The items hang
 * together by plain parent, child and sibling pointers below root_, and the field deletes them
 * itself. selected_ and changedItems_ point into the same tree without owning anything, so an item
 * has to pass through Forget before it is deleted. Edits made before the window exists stay in the
 * tree until AfterCreate replays them. Actions in the control come back through OnTreeNotify,
 * which decides whether the container hears of them.
 */
#include "fields/TreeField.h"

#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <algorithm>

namespace TheTovrik {

namespace {

constexpr const char* kFontFace = "Tahoma";
constexpr int kFontHeight = 13;
constexpr platform::DWORD kWindowStyle = 0x50810000;

// Copies the content alone. Links and the control handle belong to the source's place in its own
// tree, so the caller has to link the copy.
std::unique_ptr<TreeFieldItem> CopyItem(const TreeFieldItem& source) {
    auto item = std::make_unique<TreeFieldItem>();
    item->index = source.index;
    item->imageIndex = source.imageIndex;
    item->changeFlags = source.changeFlags;
    item->name = source.name;
    item->text = source.text;
    return item;
}

} // namespace

TreeField::TreeField(int32_t id, FieldList* list, int32_t)
    : ControlField(id, list, FT_TREECTRL), textColor_(platform::GetSysColor(platform::COLOR_WINDOWTEXT)),
      backColor_(platform::GetSysColor(platform::COLOR_WINDOW)) {
    SetWidth(kDefaultWidth);
    SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

TreeField::TreeField(const TreeField& other)
    : ControlField(other), controlStyle_(other.controlStyle_), itemTextColors_(other.itemTextColors_),
      itemBackColors_(other.itemBackColors_), textColor_(other.textColor_), backColor_(other.backColor_),
      images_(other.images_ ? std::make_unique<platform::ImageList>(*other.images_) : nullptr),
      imageIds_(other.images_ ? other.imageIds_ : std::vector<int32_t>{}) {
    if (!other.root_)
        return;
    // The root goes through SetRootItem; its siblings are linked by hand below, as LinkItem can
    // only append beneath a parent.
    SetRootItem(CopyItem(*other.root_));
    TreeFieldItem* last = root_;
    for (const TreeFieldItem* sibling = other.root_->nextSibling; sibling; sibling = sibling->nextSibling) {
        TreeFieldItem* copy = CopyItem(*sibling).release();
        copy->previousSibling = last;
        last->nextSibling = copy;
        last = copy;
        MarkItemChanged(*copy, TreeFieldItem::kAdded);
    }
}

TreeField::~TreeField() {
    // With the list empty and the selection gone, Forget has next to nothing to do for each item
    // as the tree is taken down.
    changedItems_.clear();
    selected_ = nullptr;
    // The items go before the control that shows them.
    TreeFieldItem* root = root_;
    root_ = nullptr;
    if (root)
        DeleteItemTree(root);
}

std::unique_ptr<BaseField> TreeField::Clone() const {
    return std::unique_ptr<BaseField>(new TreeField(*this));
}

platform::COLORREF TreeField::EffectiveColor(int32_t index, int32_t listIndex) const {
    // The field's own index counts unless it is the default colour; then the list's index is
    // looked up instead.
    return ColorManager::Instance().GetColorOrDefault(IsDefaultColor(index) ? listIndex : index);
}

bool TreeField::SetForeColor(int32_t index) {
    const bool changed = BaseField::SetForeColor(index);
    const FieldList* list = GetFieldList();
    // Worked out even when the index did not change, so the call also picks up a new colour of the
    // list.
    textColor_ = EffectiveColor(GetForeColor(), list ? list->GetForeColor() : 0);
    if (IsControlCreated())
        GetControl()->SetTextColor(textColor_);
    return changed;
}

bool TreeField::SetBackColor(int32_t index) {
    const bool changed = BaseField::SetBackColor(index);
    const FieldList* list = GetFieldList();
    backColor_ = EffectiveColor(GetBackColor(), list ? list->GetBackColor() : 0);
    if (IsControlCreated())
        GetControl()->SetBrushColor(backColor_);
    return changed;
}

bool TreeField::SetControlStyle(int32_t style) {
    // Takes effect when CreateWindow runs; a window that already exists is not told.
    controlStyle_ = style;
    return true;
}

void TreeField::Paint(platform::DC& dc) {
    PrintControlWindowOnWhite(dc);
}

// Appends the item as the last child. Its old links are overwritten, so it must not be part of a
// tree at this point. The walk to the last sibling makes each insertion slower the more children
// the parent has.
bool TreeField::LinkItem(TreeFieldItem& item, TreeFieldItem& parent) {
    item.parent = &parent;
    item.nextSibling = nullptr;
    item.previousSibling = nullptr;
    if (!parent.firstChild) {
        parent.firstChild = &item;
    } else {
        TreeFieldItem* last = parent.firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
        last->nextSibling = &item;
        item.previousSibling = last;
    }
    // The control is told only after the links are set, so it sees the item in its final place.
    if (IsControlCreated())
        GetControl()->InsertItem(item, parent);
    return true;
}

bool TreeField::AddItem(std::unique_ptr<TreeFieldItem> item) {
    // The selected item is the parent, so without a selection nothing is added.
    return AddItemTo(std::move(item), selected_);
}

bool TreeField::AddItemTo(std::unique_ptr<TreeFieldItem> item, TreeFieldItem* parent) {
    // On refusal the item is still owned by the parameter and is deleted on return.
    if (!item || !parent)
        return false;
    // From here the tree owns the item, and DeleteItemTree or SetRootItem will delete it.
    TreeFieldItem& linked = *item.release();
    LinkItem(linked, *parent);
    MarkItemChanged(linked, TreeFieldItem::kAdded);
    MarkChange(F_ADDED, true);
    return true;
}

bool TreeField::SetSelectedItem(TreeFieldItem* item) {
    const bool changed = item != selected_;
    if (changed) {
        // Stored before the control is told, so a notification about this same item does not count
        // as a new selection in OnTreeNotify.
        selected_ = item;
        if (item && IsControlCreated())
            GetControl()->SelectItem(*item);
    }
    return MarkChange(F_SELECTION, changed);
}

bool TreeField::SetRootItem(std::unique_ptr<TreeFieldItem> item) {
    const bool changed = item.get() != root_;
    if (changed) {
        // The old tree goes with its nodes, so nothing points at its items any longer.
        if (TreeFieldItem* old = root_) {
            root_ = nullptr;
            // Drops the plain pointers to the old root while it still exists; DeleteChildItems
            // does the same for each item below it.
            Forget(*old);
            DeleteChildItems(old);
            if (IsControlCreated())
                GetControl()->DeleteItem(*old);
            delete old;
        }
        root_ = item.release();
        if (root_ && IsControlCreated())
            GetControl()->SetRootItem(*root_);
    }
    return MarkChange(F_ROOT, changed);
}

TreeFieldItem* TreeField::FindChildItem(const std::string& name, const TreeFieldItem* parent) const {
    // The root is compared first, whatever the parent, which lets a path begin with the root's own
    // name.
    if (root_ && root_->name == name)
        return root_;
    if (!parent || name.empty())
        return nullptr;
    for (TreeFieldItem* child = parent->firstChild; child; child = child->nextSibling)
        if (child->name == name)
            return child;
    return nullptr;
}

// A path without a separator yields the root, whatever its text. Otherwise the search starts at
// the root: with root A, child B and grandchild C, the components A, B, C find C, and so do B, C,
// because B is looked up among the root's children. A component that is not found ends the search
// with null.
TreeFieldItem* TreeField::FindItemByPath(const std::string& path) const {
    if (path.find(kPathSeparator) == std::string::npos)
        return root_;
    TreeFieldItem* current = root_;
    size_t from = 0;
    while (true) {
        const size_t separator = path.find(kPathSeparator, from);
        const std::string component = path.substr(from, separator == std::string::npos ? std::string::npos
                                                                                        : separator - from);
        current = FindChildItem(component, current);
        if (separator == std::string::npos || !current)
            return current;
        from = separator + 1;
    }
}

// Walks up to the root, putting each name in front. The root's own path is its bare name, which
// FindItemByPath resolves to the root again. A null item gives an empty path.
std::string TreeField::GetItemPath(const TreeFieldItem* item) const {
    std::string path;
    for (const TreeFieldItem* at = item; at; at = at->parent)
        path = at == item ? at->name : at->name + kPathSeparator + path;
    return path;
}

void TreeField::Forget(const TreeFieldItem& item) {
    // Removes every occurrence, since MarkItemChanged adds an item again on each change.
    changedItems_.erase(std::remove(changedItems_.begin(), changedItems_.end(), &item), changedItems_.end());
    if (selected_ == &item)
        selected_ = nullptr;
    if (root_ == &item)
        root_ = nullptr;
}

// Deletes the item, all that lies below it and also every sibling after it, so it is not the way
// to remove one item from the middle of a row. Siblings are handled by the loop and children by
// recursion, one call per level.
void TreeField::DeleteItemTree(TreeFieldItem* item) {
    while (item) {
        TreeFieldItem* next = item->nextSibling;
        DeleteItemTree(item->firstChild);
        item->firstChild = nullptr;
        // The item is unlinked before it is deleted, so the parent and the neighbours never point
        // at freed memory while the rest of the row is still being worked on.
        if (item->parent && item->parent->firstChild == item)
            item->parent->firstChild = next;
        if (item->previousSibling)
            item->previousSibling->nextSibling = next;
        if (next)
            next->previousSibling = item->previousSibling;
        Forget(*item);
        // An item without a handle has no node in the control to delete. Children were handled
        // above, so their nodes go before that of their parent.
        if (IsControlCreated() && item->handle)
            GetControl()->DeleteItem(*item);
        delete item;
        item = next;
    }
}

void TreeField::DeleteChildItems(TreeFieldItem* item) {
    // Starting at the first child takes the whole row of children; the item itself stays.
    if (item)
        DeleteItemTree(item->firstChild);
}

void TreeField::SetItemBackColors(const std::vector<platform::COLORREF>& colors) {
    itemBackColors_ = colors;
    if (IsControlCreated())
        GetControl()->SetItemBackColors(colors);
    GetChangeFlags().Set(F_ITEMBACKCOLORS);
}

void TreeField::SetItemTextColors(const std::vector<platform::COLORREF>& colors) {
    itemTextColors_ = colors;
    if (IsControlCreated())
        GetControl()->SetItemTextColors(colors);
    GetChangeFlags().Set(F_ITEMTEXTCOLORS);
}

void TreeField::SetImages(const std::vector<int32_t>& ids) {
    if (!images_)
        images_ = std::make_unique<platform::ImageList>(kIconSize, kIconSize);
    // The image list is emptied and refilled, not replaced, so the pointer a control was given
    // earlier still leads to a living object.
    images_->RemoveAll();
    imageIds_.clear();
    for (const int32_t id : ids) {
        imageIds_.push_back(id);
        images_->AddResource(id);
    }
    if (IsControlCreated())
        GetControl()->SetItemImages(images_.get());
    GetChangeFlags().Set(F_ICONS);
}

bool TreeField::UpdateItem(TreeFieldItem* item) {
    if (!item)
        return false;
    MarkItemChanged(*item, TreeFieldItem::kModified);
    if (IsControlCreated())
        GetControl()->UpdateItem(*item);
    GetChangeFlags().Set(F_ITEMCHANGES);
    return true;
}

bool TreeField::ExpandItem(TreeFieldItem* item, bool expand) {
    if (!item)
        return false;
    MarkItemChanged(*item, expand ? TreeFieldItem::kExpanded : TreeFieldItem::kCollapsed);
    if (IsControlCreated()) {
        // Recorded in advance, so that a notification with this code coming back from the control
        // looks like a repeat to OnTreeNotify and does not reach the container.
        if (expand)
            lastNotification_ = 1001;
        GetControl()->Expand(*item, expand);
    }
    GetChangeFlags().Set(F_ITEMCHANGES);
    return true;
}

void TreeField::MarkItemChanged(TreeFieldItem& item, uint32_t flags) {
    // Flags add up over several changes, while the list gets one entry per call.
    item.changeFlags |= flags;
    changedItems_.push_back(&item);
}

// Tells the container of a new selection or of a code that differs from the last one. Two
// selection notifications in a row for different items are both passed on; a second one for the
// same item is not.
void TreeField::OnTreeNotify(TreeFieldItem& item, int code) {
    static constexpr int kSelectionChanged = 1002;
    bool acted = false;
    if (code == kSelectionChanged && &item != selected_) {
        // Set directly, as SetSelectedItem would send the selection back to the control it came
        // from.
        selected_ = &item;
        GetChangeFlags().Set(F_SELECTION);
        acted = true;
    }
    if (code != lastNotification_) {
        lastNotification_ = code;
        acted = true;
    }
    if (acted)
        NotifyContainer();
}

std::unique_ptr<TreeFieldControl> TreeField::MakeControl(ControlFactory& factory) {
    return factory.CreateTree(*this);
}

bool TreeField::CreateWindow(TreeFieldControl& control, platform::Window* parent) {
    // The colours go in with the creation, so AfterCreate has no need to set them.
    return control.Create(GetRect(), parent, kWindowStyle | static_cast<platform::DWORD>(controlStyle_), textColor_,
                          backColor_);
}

void TreeField::InsertIntoControl(TreeFieldControl& control, TreeFieldItem& item) {
    for (TreeFieldItem* child = item.firstChild; child; child = child->nextSibling) {
        // A parent goes in before its children, because each insertion names the parent it belongs
        // under.
        control.InsertItem(*child, item);
        InsertIntoControl(control, *child);
    }
}

void TreeField::AfterCreate(TreeFieldControl& control) {
    control.SetFont(kFontFace, kFontHeight, 0);
    if (!itemTextColors_.empty())
        control.SetItemTextColors(itemTextColors_);
    if (!itemBackColors_.empty())
        control.SetItemBackColors(itemBackColors_);
    if (images_)
        control.SetItemImages(images_.get());
    if (root_) {
        control.SetRootItem(*root_);
        InsertIntoControl(control, *root_);
    }
    // The selection comes last, when the items below the root have been inserted.
    if (selected_)
        control.SelectItem(*selected_);
}

} // namespace TheTovrik
