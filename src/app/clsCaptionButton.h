#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace TheTovrik {

// The status button in an image frame's caption, left of the caption buttons, filled with the
// colour of its status value. Its rectangle is in window coordinates of the frame.
class clsCaptionButton {
public:
    // Status colours: below 200 OK, below 300 warning, else error.
    static constexpr int kIndicatorOk = 174;
    static constexpr int kIndicatorWarning = 175;
    static constexpr int kIndicatorError = 176;

    // width -1 takes the caption button width.
    clsCaptionButton(int windowWidth, bool hasMinMax, uintptr_t key, int distance, int width);

    void CalcRect(int windowWidth, bool hasMinMax, int distance, int width);
    static int GetButtonsOffset(bool hasMinMax, int distance);
    // The colour-table index for a status value.
    static int ColorIndexFor(int value);

    uintptr_t GetKey() const { return key_; }
    int GetValue() const { return value_; }
    void SetValue(int value) { value_ = value; }
    const platform::RECT& GetRect() const { return rect_; }
    int GetDistance() const { return distance_; }
    int GetWidth() const { return rect_.Width(); }

private:
    uintptr_t key_;
    int value_ = 0;
    platform::RECT rect_;
    int distance_ = 0;
};

// The title cut so that it ends before a button whose left edge is at buttonLeft: characters are
// dropped from the end and "..." added until it fits, "..." at the least.
std::string ShortenCaptionTitle(std::string_view title, int buttonLeft,
                                const std::function<int(std::string_view)>& textWidth);

} // namespace TheTovrik
