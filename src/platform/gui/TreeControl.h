#pragma once

#include "platform/gui/ImageList.h"
#include "platform/gui/NativeControl.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// Identifies a tree item while it exists; 0 names none.
using HTREEITEM = uintptr_t;

inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;

// A tree of text items, each carrying a pointer-sized value and a state image number, painted in
// per-item colours. The user's clicks, keys and selections pass the notification operations,
// which may refuse them.
class TreeControl : public NativeControl {
public:
    ~TreeControl() override;

    bool CreateTree(Window* parent, const RECT& rect, int controlId);
    HTREEITEM InsertItem(std::string_view text, HTREEITEM parent, uintptr_t data, int stateImage);
    bool DeleteItem(HTREEITEM item);
    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    std::string GetItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, std::string_view text);
    uintptr_t GetItemData(HTREEITEM item) const;
    void SetItemData(HTREEITEM item, uintptr_t data);
    int GetItemStateImage(HTREEITEM item) const;
    void SetItemStateImage(HTREEITEM item, int image);
    void SetItemImage(HTREEITEM item, int image, int selectedImage);
    int GetItemImage(HTREEITEM item) const;
    // A copy of the list; an item shows the picture at its state image position when that is
    // above 0. Null removes the pictures.
    void SetImageList(const ImageList* list);
    // The picture the item shows, or null.
    const Bitmap* GetItemIcon(HTREEITEM item) const;
    // Selecting by program reports OnSelChanged like the user's choice does.
    bool SelectItem(HTREEITEM item);
    // Not reported: only the user's expansions are.
    void Expand(HTREEITEM item, UINT action);
    bool IsExpanded(HTREEITEM item) const;
    // The items from the first visible one down, at most count.
    std::vector<HTREEITEM> GetVisibleItems(int count) const;
    int GetVisibleCount() const;
    // Every item, parents before their children.
    std::vector<HTREEITEM> GetAllItems() const;
    void SetBkColor(COLORREF color);
    void SetTextColor(COLORREF color);
    // The colours of one item; the selected item is drawn with them swapped.
    void SetItemColors(HTREEITEM item, COLORREF text, COLORREF back);
    void SetItemFont(std::string_view face, int height, int weight);
    void SetRedraw(bool redraw);
    // As the user's actions.
    void ClickItem(HTREEITEM item);
    void RightClickItem(HTREEITEM item);
    void PressKey(UINT key);
    void ToggleItem(HTREEITEM item);
    // The cursor the tree shows at this moment: true for the wait cursor.
    bool ShowsWaitCursor() const;

    bool PreTranslateKeyDown(UINT key) override;
    // Paints the items in their colours again, as the busy state now asks.
    void RefreshColors();

protected:
    // True swallows a click (left, double or right double).
    virtual bool OnClick() { return false; }
    virtual void OnRightClick(HTREEITEM) {}
    // True swallows a key.
    virtual bool OnTreeKeyDown(UINT) { return false; }
    virtual void OnItemExpanding(HTREEITEM, UINT) {}
    virtual void OnItemExpanded(HTREEITEM, UINT) {}
    virtual void OnSelChanged(HTREEITEM) {}
    // The wait cursor is shown while true.
    virtual bool IsBusy() const { return false; }

private:
    friend class TreeEvents;
    void UpdateCursor();
    void RefreshColorsIfBusyChanged();

    void ShowIcon(HTREEITEM item);

    bool paintedBusy_ = false;
    std::unique_ptr<ImageList> images_;
};

} // namespace TheTovrik::platform
