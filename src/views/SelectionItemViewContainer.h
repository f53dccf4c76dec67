#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class BaseImageView;

namespace platform {
class Window;
}

// One entry of a selection: a name and whether it is picked.
class SelectionItem {
public:
    SelectionItem(std::string name, bool selected) : name(std::move(name)), selected(selected) {}
    virtual ~SelectionItem() = default;

    std::string name;
    bool selected;
};

template <class T> class SelectionItemData : public SelectionItem {
public:
    SelectionItemData(std::string name, bool selected, T data) : SelectionItem(std::move(name), selected), data(data) {}

    T data;
};

// An image view picked for printing, mail or the clipboard, named by its title when picked. The
// view is held through a guarded handle: its image may end on the server while a dialog shows the
// list, and a view that has gone reads empty and is skipped.
class SelectionItemView : public SelectionItemData<platform::Guarded<BaseImageView>> {
public:
    SelectionItemView(BaseImageView* view, bool selected);
    SelectionItemView(std::string name, bool selected, BaseImageView* view);
    SelectionItemView(std::string name, bool selected, const platform::Guarded<BaseImageView>& view)
        : SelectionItemData(std::move(name), selected, view) {}
};

// The image views the user picks, in order; it owns its entries.
class SelectionItemViewContainer {
public:
    using Items = std::vector<std::unique_ptr<SelectionItemView>>;

    SelectionItemViewContainer() = default;
    // One entry per view, in order, all with the same mark.
    SelectionItemViewContainer(const std::vector<BaseImageView*>& views, bool selected);
    virtual ~SelectionItemViewContainer() = default;
    SelectionItemViewContainer(const SelectionItemViewContainer&) = delete;
    SelectionItemViewContainer& operator=(const SelectionItemViewContainer&) = delete;

    // Copies of the other's entries in place of its own.
    void Assign(const SelectionItemViewContainer& other);
    void Clear();
    void RemoveItemsWithFlag(bool selected);
    // The first entry holding the view, or end.
    Items::const_iterator FindView(const BaseImageView* view) const;
    // The union of the screen rectangles of the selected views, or of their frames; empty when
    // none is selected.
    platform::RECT GetBoundingRect(bool useFrames) const;
    // Orders the entries as their frames lie, the bottom one first (or the top one); entries whose
    // view has gone, or whose frame is not among the first entry's frame and its siblings, are
    // dropped.
    void SortByZOrder(bool bottomFirst);

    void Add(std::unique_ptr<SelectionItemView> item) { items_.push_back(std::move(item)); }
    const Items& GetItems() const { return items_; }
    Items::const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    Items items_;
};

// The rectangle of a window on the screen.
platform::RECT ScreenRectOf(const platform::Window& window);

} // namespace TheTovrik
