#pragma once

#include "platform/gui/GuiTypes.h"

#include <vector>

namespace TheTovrik::platform {

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;

inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// A set of pixels made of rectangles, in logical coordinates.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& rect);

    // Makes this region the combination of a and b; returns its kind (NULLREGION ...).
    int CombineRgn(const Region& a, const Region& b, int mode);
    bool IsEmpty() const { return rects_.empty(); }
    RECT GetRgnBox() const;
    bool PtInRegion(int x, int y) const;
    // Non-overlapping rectangles covering the region, top to bottom.
    const std::vector<RECT>& GetRects() const { return rects_; }

private:
    int Kind() const;

    std::vector<RECT> rects_;
};

} // namespace TheTovrik::platform
