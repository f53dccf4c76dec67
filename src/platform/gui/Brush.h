#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

class Brush {
public:
    // The stock white brush.
    Brush() = default;
    explicit Brush(COLORREF color) : color_(color) {}
    // The hollow brush: shapes drawn with it are not filled.
    static Brush Null() {
        Brush brush;
        brush.null_ = true;
        return brush;
    }

    bool IsNull() const { return null_; }
    COLORREF GetColor() const { return color_; }
    bool operator==(const Brush&) const = default;

private:
    COLORREF color_ = 0xFFFFFF;
    bool null_ = false;
};

} // namespace TheTovrik::platform
