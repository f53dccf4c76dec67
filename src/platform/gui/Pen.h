/*
 * Describes how lines are drawn, as a small value of style, width and colour that is compared
 * member by member.
 */
#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

class Pen {
public:
    // The stock black pen, one pixel wide.
    Pen() = default;
    // Widths below 1 are raised to 1, so Pen(PS_SOLID, 0, c) equals Pen(PS_SOLID, 1, c).
    Pen(int style, int width, COLORREF color) : style_(style), width_(width < 1 ? 1 : width), color_(color) {}
    static Pen Null() { return Pen(PS_NULL, 1, 0); }

    bool IsNull() const { return style_ == PS_NULL; }
    int GetStyle() const { return style_; }
    int GetWidth() const { return width_; }
    COLORREF GetColor() const { return color_; }
    bool operator==(const Pen&) const = default;

private:
    int style_ = PS_SOLID;
    int width_ = 1;
    COLORREF color_ = 0;
};

} // namespace TheTovrik::platform
