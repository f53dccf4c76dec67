#pragma once

#include "fields/BaseField.h"
#include "fields/ControlField.h"
#include "fields/TreeFieldItem.h"
#include "platform/gui/ImageList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// A tree of named items in a tree control over the field (45). The server fills it (a root, items
// added under a path, changes of text, picture and expansion, the item pictures) and learns the
// user's selection; the field keeps the items and the list of those changed since the last
// exchange, and mirrors every change into the control. A path names the items from the root down,
// separated by "\". GUI thread only.
class TreeField : public ControlField<BaseField, TreeFieldControl> {
public:
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 300;
    // TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, TVS_DISABLEDRAGDROP, TVS_SINGLEEXPAND.
    static constexpr int32_t kDefaultControlStyle = 0x417;
    static constexpr int kIconSize = 16;
    static constexpr char kPathSeparator = '\\';

    // Groups of the tree.
    static constexpr int F_ROOT = FieldFlags::F_ROUNDTOFORMAT;
    static constexpr int F_ADDED = FieldFlags::F_CUSTOM3;
    static constexpr int F_SELECTION = FieldFlags::F_CUSTOM4;
    static constexpr int F_ITEMCHANGES = FieldFlags::F_PAINTFRAME;
    static constexpr int F_ITEMBACKCOLORS = FieldFlags::F_BLINKINTERVAL;
    static constexpr int F_ITEMTEXTCOLORS = FieldFlags::F_IMAGETYPE;
    static constexpr int F_ICONS = 34;

    TreeField(int32_t id, FieldList* list, int32_t type);
    ~TreeField() override;

    std::unique_ptr<BaseField> Clone() const override;
    bool SetForeColor(int32_t index) override;
    bool SetBackColor(int32_t index) override;
    int32_t GetControlStyle() const override { return controlStyle_; }
    // Takes effect when the window is made.
    bool SetControlStyle(int32_t style) override;
    // Prints the tree on white; on the screen the window paints itself.
    void Paint(platform::DC& dc) override;

    // Adds the item under the selected item; false (and the item is dropped) without one.
    virtual bool AddItem(std::unique_ptr<TreeFieldItem> item);
    virtual bool AddItemTo(std::unique_ptr<TreeFieldItem> item, TreeFieldItem* parent);
    virtual bool SetSelectedItem(TreeFieldItem* item);
    // A new root replaces the whole tree.
    virtual bool SetRootItem(std::unique_ptr<TreeFieldItem> item);
    TreeFieldItem* GetRootItem() const { return root_; }
    TreeFieldItem* GetSelectedItem() const { return selected_; }
    TreeFieldItem* FindItemByPath(const std::string& path) const;
    TreeFieldItem* FindChildItem(const std::string& name, const TreeFieldItem* parent) const;
    // Items in the order of their changes; an item may appear more than once.
    const std::vector<TreeFieldItem*>& GetChangedItems() const { return changedItems_; }
    void DeleteChildItems(TreeFieldItem* item);
    void ClearChangedItems() { changedItems_.clear(); }
    // Empty for none.
    std::string GetItemPath(const TreeFieldItem* item) const;
    void SetItemBackColors(const std::vector<platform::COLORREF>& colors);
    void SetItemTextColors(const std::vector<platform::COLORREF>& colors);
    const std::vector<platform::COLORREF>& GetItemBackColors() const { return itemBackColors_; }
    const std::vector<platform::COLORREF>& GetItemTextColors() const { return itemTextColors_; }
    // Icon resource ids; each takes the position of its picture in the image list.
    void SetImages(const std::vector<int32_t>& ids);
    const std::vector<int32_t>& GetImages() const { return imageIds_; }
    const platform::ImageList* GetImageList() const { return images_.get(); }
    bool UpdateItem(TreeFieldItem* item);
    bool ExpandItem(TreeFieldItem* item, bool expand);
    int GetLastNotification() const { return lastNotification_; }
    void SetLastNotification(int code) { lastNotification_ = code; }
    platform::COLORREF GetTextColor() const { return textColor_; }
    platform::COLORREF GetTreeBackColor() const { return backColor_; }

    // From the control: 1000 a right click on an item, 1001 an item expanded, 1002 the selection.
    void OnTreeNotify(TreeFieldItem& item, int code);
    void MarkItemChanged(TreeFieldItem& item, uint32_t flags);

protected:
    TreeField(const TreeField& other);

    std::unique_ptr<TreeFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(TreeFieldControl& control, platform::Window* parent) override;
    // A window made after the items exist shows them all.
    void AfterCreate(TreeFieldControl& control) override;

private:
    bool LinkItem(TreeFieldItem& item, TreeFieldItem& parent);
    // The item, its descendants and its following siblings with theirs.
    void DeleteItemTree(TreeFieldItem* item);
    // Forgets an item that is going: the changed list, the selection and the root let it go.
    void Forget(const TreeFieldItem& item);
    void InsertIntoControl(TreeFieldControl& control, TreeFieldItem& item);
    platform::COLORREF EffectiveColor(int32_t index, int32_t listIndex) const;

    TreeFieldItem* root_ = nullptr;
    TreeFieldItem* selected_ = nullptr;
    int32_t controlStyle_ = kDefaultControlStyle;
    int lastNotification_ = 0;
    std::vector<TreeFieldItem*> changedItems_;
    std::vector<platform::COLORREF> itemTextColors_;
    std::vector<platform::COLORREF> itemBackColors_;
    platform::COLORREF textColor_;
    platform::COLORREF backColor_;
    std::unique_ptr<platform::ImageList> images_;
    std::vector<int32_t> imageIds_;
};

} // namespace TheTovrik
