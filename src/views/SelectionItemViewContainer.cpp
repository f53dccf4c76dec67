/*
 * Keeps a list of image views with a selection mark each, and works out their common screen area
 * and stacking order. Entries refer to views through guarded handles, so a view may vanish while
 * its entry stays; measuring skips such entries and sorting removes them. A view's parent window
 * serves as its frame, both for the bounding rectangle and for the order.
 */
#include "views/SelectionItemViewContainer.h"

#include "platform/gui/Window.h"
#include "views/BaseImageView.h"

#include <algorithm>

namespace TheTovrik {

platform::RECT ScreenRectOf(const platform::Window& window) {
    const platform::RECT rect = window.GetWindowRect();
    const platform::Window* parent = window.GetParent();
    if (!parent)
        return rect;
    // A child's rectangle is taken as relative to its parent's client area, so the corner is
    // converted and the size carried over. If (10, 20) maps to (310, 220), a 100 by 50 window
    // gives 310, 220, 410, 270.
    const platform::POINT origin = parent->ClientToScreen(platform::POINT{rect.left, rect.top});
    return platform::RECT{origin.x, origin.y, origin.x + rect.Width(), origin.y + rect.Height()};
}

SelectionItemView::SelectionItemView(BaseImageView* view, bool selected)
    : SelectionItemData(view ? view->GetTitle() : std::string(), selected, platform::Guarded<BaseImageView>(view)) {}

SelectionItemView::SelectionItemView(std::string name, bool selected, BaseImageView* view)
    : SelectionItemData(std::move(name), selected, platform::Guarded<BaseImageView>(view)) {}

SelectionItemViewContainer::SelectionItemViewContainer(const std::vector<BaseImageView*>& views, bool selected) {
    for (BaseImageView* view : views)
        items_.push_back(std::make_unique<SelectionItemView>(view, selected));
}

void SelectionItemViewContainer::Assign(const SelectionItemViewContainer& other) {
    // Clearing first would otherwise destroy the very entries that are to be copied.
    if (&other == this)
        return;
    Clear();
    for (const auto& item : other.items_)
        items_.push_back(std::make_unique<SelectionItemView>(item->name, item->selected, item->data));
}

void SelectionItemViewContainer::Clear() {
    while (!items_.empty())
        items_.pop_back();
}

void SelectionItemViewContainer::RemoveItemsWithFlag(bool selected) {
    std::erase_if(items_, [&](const auto& item) { return item->selected == selected; });
}

SelectionItemViewContainer::Items::const_iterator SelectionItemViewContainer::FindView(
    const BaseImageView* view) const {
    return std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->data == view; });
}

platform::RECT SelectionItemViewContainer::GetBoundingRect(bool useFrames) const {
    platform::RECT bounds{0, 0, 0, 0};
    bool any = false;
    for (const auto& item : items_) {
        if (!item->selected || !item->data)
            continue;
        const platform::Window* window = item->data.Get();
        if (useFrames && window->GetParent())
            window = window->GetParent();
        const platform::RECT rect = ScreenRectOf(*window);
        // The first rectangle replaces the zero one instead of being joined with it; otherwise the
        // union would stretch to the screen's origin.
        if (!any) {
            bounds = rect;
            any = true;
            continue;
        }
        bounds = platform::RECT{std::min(bounds.left, rect.left), std::min(bounds.top, rect.top),
                                std::max(bounds.right, rect.right), std::max(bounds.bottom, rect.bottom)};
    }
    return bounds;
}

void SelectionItemViewContainer::SortByZOrder(bool bottomFirst) {
    std::erase_if(items_, [](const auto& item) { return !item->data; });
    // The first remaining entry supplies the sibling list; if its view has no parent, the entries
    // keep their present order.
    if (items_.empty() || !items_.front()->data || !items_.front()->data->GetParent())
        return;
    std::vector<platform::Window*> frames = items_.front()->data->GetParent()->GetSiblingsBottomFirst();
    if (!bottomFirst)
        std::reverse(frames.begin(), frames.end());
    Items sorted;
    for (platform::Window* frame : frames) {
        // Goes through all remaining entries for each frame, so several views in one frame stay
        // together in their earlier order.
        for (auto item = items_.begin(); item != items_.end();) {
            if ((*item)->data && (*item)->data->GetParent() == frame) {
                sorted.push_back(std::move(*item));
                item = items_.erase(item);
            } else {
                ++item;
            }
        }
    }
    // Entries that matched no frame are still in the old list and are destroyed here.
    items_ = std::move(sorted);
}

} // namespace TheTovrik
