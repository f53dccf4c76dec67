#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TheTovrik {

// Packs rectangles of fixed size against the top-left of an area without resizing them; what does
// not fit is packed again in a further layer shifted by the layer offset. It knows nothing of
// windows: each rectangle carries an opaque datum the caller gets back with its position.
class Tiler {
public:
    struct Item {
        int32_t layer = 0;
        int32_t top = 0;
        int32_t left = 0;
        int32_t width = 0;
        int32_t height = 0;
        uintptr_t datum = 0;

        platform::RECT Rect() const { return {left, top, left + width, top + height}; }
    };

    void SetArea(const platform::RECT& area) { area_ = area; }
    void SetLayerOffset(int32_t x, int32_t y) { offset_ = {x, y}; }

    void Add(int32_t width, int32_t height, uintptr_t datum);
    void Run();

    // In placement order.
    const std::vector<Item>& Placed() const { return placed_; }

private:
    void Fill(int32_t right, int32_t bottom);
    bool TryPlace(size_t index, int32_t right, int32_t bottom, bool& roomLeft, bool& roomAbove);
    void Place(size_t index, int32_t left, int32_t top);
    bool OverlapsLayer(const platform::RECT& r) const;
    int32_t SlideLeft(const platform::RECT& r) const;
    int32_t SlideUp(const platform::RECT& r) const;

    platform::RECT area_;
    platform::POINT offset_;
    std::vector<Item> pending_;
    std::vector<Item> placed_;
    int32_t layer_ = 0;
    platform::RECT current_;
    bool firstOfLayer_ = false;
};

} // namespace TheTovrik
