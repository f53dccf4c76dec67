#pragma once

#include "fields/TreeFieldItem.h"
#include "platform/Guarded.h"
#include "platform/gui/TreeControl.h"

#include <functional>
#include <string>
#include <vector>

namespace TheTovrik {

class BaseField;

// The tree of a tree field, in per-item colours. A selection by the user marks the field and waits
// for the server: while the field is marked, clicks, keys and further selections are refused and
// the wait cursor shows.
class KQTreeCtrl : public platform::TreeControl {
public:
    static constexpr int kControlId = 1;
    static constexpr platform::DWORD kStyle = 0x50810000;
    static constexpr size_t kMaxRootText = 100;
    // Notification codes given to the field.
    static constexpr int kRightClick = 1000;
    static constexpr int kExpanded = 1001;
    static constexpr int kSelected = 1002;
    static constexpr const char* kDefaultFace = "Tahoma";
    static constexpr int kDefaultHeight = 13;

    // What the field does with a notification; without one the container is told.
    using NotifyHandler = std::function<void(TreeFieldItem& item, int code)>;

    KQTreeCtrl();
    ~KQTreeCtrl() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle,
                platform::COLORREF textColor, platform::COLORREF backColor);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetNotifyHandler(NotifyHandler handler) { notify_ = std::move(handler); }
    void SetFont(const std::string& face, int height, int weight);
    void SetBackColor(platform::COLORREF color);
    void SetTextColor(platform::COLORREF color);
    platform::COLORREF GetBackColor() const { return backColor_; }
    platform::COLORREF GetTextColor() const { return textColor_; }
    void SetItemBackColors(const std::vector<platform::COLORREF>& colors);
    void SetItemTextColors(const std::vector<platform::COLORREF>& colors);
    void SetRootItem(TreeFieldItem& item);
    void InsertItem(TreeFieldItem& item, platform::HTREEITEM parent);
    void UpdateItem(TreeFieldItem& item);
    // A selection by program is not the user's: it neither marks the field nor tells it.
    void SelectItem(platform::HTREEITEM item);
    // The item's node and the nodes below it.
    void DeleteItem(TreeFieldItem& item);
    // Items show the picture at their image index when it is above 0.
    void SetItemImages(const platform::ImageList* images) { SetImageList(images); }
    void Expand(TreeFieldItem& item, bool expand);
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }
    // The colours an item is painted in.
    platform::COLORREF ItemTextColor(const TreeFieldItem& item) const;
    platform::COLORREF ItemBackColor(const TreeFieldItem& item) const;

protected:
    bool OnClick() override { return IsMarked(); }
    void OnRightClick(platform::HTREEITEM item) override;
    bool OnTreeKeyDown(platform::UINT) override { return IsMarked(); }
    void OnItemExpanding(platform::HTREEITEM item, platform::UINT action) override;
    void OnItemExpanded(platform::HTREEITEM item, platform::UINT action) override;
    void OnSelChanged(platform::HTREEITEM item) override;
    bool IsBusy() const override { return IsMarked(); }

private:
    bool IsMarked() const;
    TreeFieldItem* RecordOf(platform::HTREEITEM item) const;
    void Tell(TreeFieldItem& item, int code);
    void ApplyColors(const TreeFieldItem& item);
    void ApplyAllColors();

    platform::COLORREF backColor_;
    platform::COLORREF textColor_;
    std::vector<platform::COLORREF> itemTextColors_;
    std::vector<platform::COLORREF> itemBackColors_;
    bool hasItemBackColors_ = false;
    bool hasItemTextColors_ = false;
    platform::Guarded<BaseField> owner_;
    NotifyHandler notify_;
    bool selectingByProgram_ = false;
};

} // namespace TheTovrik
