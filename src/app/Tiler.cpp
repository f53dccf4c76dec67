/*
 * Packs rectangles of given size into numbered layers, testing each at a bottom-right corner and
 * then pushing it left and up against its neighbours. Add keeps the waiting list sorted, Run opens
 * layers until that list is empty, and Fill recurses into the room beside and above a new tile.
 * Layer bounds, layer number and both lists are shared members, so area, offset and items must be
 * set before Run.
 */
#include "app/Tiler.h"

#include <algorithm>

namespace TheTovrik {

using platform::RECT;

namespace {

constexpr int32_t kSmallestLayer = 100;

// Touching edges do not overlap: a tile ending at x 600 and one starting at 600 are neighbours.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void Tiler::Add(int32_t width, int32_t height, uintptr_t datum) {
    // Widest first, then tallest; among equal sizes the newest first.
    auto at = std::find_if(pending_.begin(), pending_.end(), [&](const Item& p) {
        return p.width < width || (p.width == width && p.height <= height);
    });
    pending_.insert(at, Item{0, 0, 0, width, height, datum});
}

void Tiler::Run() {
    current_ = area_;
    layer_ = 1;
    // Each pass places at least one item, because Fill puts down an oversized front item
    // regardless and a fitting one meets an empty layer; that ends the loop.
    while (!pending_.empty()) {
        firstOfLayer_ = true;
        Fill(current_.right, current_.bottom);
        current_.left += offset_.x;
        current_.top += offset_.y;
        // Right and bottom stay fixed, so layers shrink: in a wide area 600 high with a step of
        // 20, the 26th shift leaves 80 and the next layer starts at the full area.
        if (current_.Width() < kSmallestLayer || current_.Height() < kSmallestLayer)
            current_ = area_;
        ++layer_;
    }
}

void Tiler::Fill(int32_t right, int32_t bottom) {
    if (firstOfLayer_) {
        firstOfLayer_ = false;
        const Item& widest = pending_.front();
        const bool wider = widest.width > current_.Width();
        const bool higher = widest.height > current_.Height();
        if (wider || higher) {
            // The oversized item sticks out of the layer; if it is too large in one direction
            // only, the loop below still tries the rest.
            Place(0, current_.left, current_.top);
            if (wider && higher)
                return;
        }
    }
    for (;;) {
        bool placed = false;
        bool roomLeft = false;
        bool roomAbove = false;
        int32_t x = 0;
        int32_t y = 0;
        for (size_t i = 0; i < pending_.size() && !placed; ++i) {
            if (TryPlace(i, right, bottom, roomLeft, roomAbove)) {
                placed = true;
                x = placed_.back().left;
                y = placed_.back().top;
            }
        }
        if (!placed)
            return;
        if (roomLeft)
            Fill(x, bottom);
        if (roomAbove)
            Fill(right, y);
    }
}

bool Tiler::TryPlace(size_t index, int32_t right, int32_t bottom, bool& roomLeft, bool& roomAbove) {
    const Item& item = pending_[index];
    // With 600x400 already at (0,0) in a 1000x600 area, a 400x300 item is tested at
    // {600,300,1000,600} and slides up to (600,0).
    RECT r{right - item.width, bottom - item.height, right, bottom};
    if (r.left < current_.left || r.top < current_.top || OverlapsLayer(r))
        return false;
    auto moveTo = [&](int32_t left, int32_t top) { r = {left, top, left + item.width, top + item.height}; };
    moveTo(SlideLeft(r), r.top);
    moveTo(r.left, SlideUp(r));
    // Moving up can clear a tile that blocked the way left.
    moveTo(SlideLeft(r), r.top);

    int32_t bottomAtLeft = 0;
    int32_t rightAbove = 0;
    for (const Item& p : placed_) {
        if (p.layer != layer_)
            continue;
        const RECT q = p.Rect();
        if (q.right == r.left && q.top < r.bottom)
            bottomAtLeft = std::max(bottomAtLeft, q.bottom);
        if (q.bottom == r.top && q.left < r.right)
            rightAbove = std::max(rightAbove, q.right);
    }
    // There is room on the left unless a touching neighbour reaches down to r.bottom.
    roomLeft = bottomAtLeft < r.bottom;
    roomAbove = rightAbove < r.right;
    Place(index, r.left, r.top);
    return true;
}

void Tiler::Place(size_t index, int32_t left, int32_t top) {
    Item item = pending_[index];
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    item.layer = layer_;
    item.left = left;
    item.top = top;
    placed_.push_back(item);
}

bool Tiler::OverlapsLayer(const RECT& r) const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const Item& p) { return p.layer == layer_ && Overlap(p.Rect(), r); });
}

int32_t Tiler::SlideLeft(const RECT& r) const {
    int32_t left = current_.left;
    for (const Item& p : placed_) {
        const RECT q = p.Rect();
        if (p.layer == layer_ && q.right <= r.left && q.top < r.bottom && r.top < q.bottom)
            left = std::max(left, q.right);
    }
    return left;
}

int32_t Tiler::SlideUp(const RECT& r) const {
    int32_t top = current_.top;
    for (const Item& p : placed_) {
        const RECT q = p.Rect();
        if (p.layer == layer_ && q.bottom <= r.top && q.left < r.right && r.left < q.right)
            top = std::max(top, q.bottom);
    }
    return top;
}

} // namespace TheTovrik
