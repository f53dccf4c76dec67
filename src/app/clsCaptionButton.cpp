/*
 * Places the status button from the window's right edge and shortens the title to the room on its
 * left. CalcRect must run again when the window width changes, as the rectangle is stored.
 */
#include "app/clsCaptionButton.h"

#include "app/FrameMetrics.h"

namespace TheTovrik {

using namespace FrameMetrics;

clsCaptionButton::clsCaptionButton(int windowWidth, bool hasMinMax, uintptr_t key, int distance, int width)
    : key_(key) {
    CalcRect(windowWidth, hasMinMax, distance, width);
}

void clsCaptionButton::CalcRect(int windowWidth, bool hasMinMax, int distance, int width) {
    distance_ = distance;
    rect_.top = kFrameBorder + (kCaptionHeight - kSmallButton) / 2;
    rect_.bottom = rect_.top + kSmallButton;
    rect_.right = windowWidth - GetButtonsOffset(hasMinMax, distance);
    rect_.left = rect_.right - (width == -1 ? kCaptionButton : width);
}

int clsCaptionButton::GetButtonsOffset(bool hasMinMax, int distance) {
    // Counted from the right: three caption buttons, or one without the minimize and maximize
    // boxes, then the distance.
    return (hasMinMax ? 3 : 1) * kCaptionButton + distance;
}

int clsCaptionButton::ColorIndexFor(int value) {
    if (value < 200)
        return kIndicatorOk;
    return value < 300 ? kIndicatorWarning : kIndicatorError;
}

std::string ShortenCaptionTitle(std::string_view title, int buttonLeft,
                                const std::function<int(std::string_view)>& textWidth) {
    constexpr std::string_view kEllipsis = "...";
    const int ellipsisWidth = textWidth(kEllipsis);
    int available = buttonLeft - kSmallIcon - 2;
    // Keeps room for the dots in a narrow window, so the loop can end at "..." at the latest.
    if (available < ellipsisWidth)
        available = ellipsisWidth;
    std::string candidate(title);
    std::string_view kept = title;
    // The whole title is tried first and stays without dots if it fits; otherwise "Report" becomes
    // "Repor...", then "Repo...".
    while (textWidth(candidate) > available && !kept.empty()) {
        kept.remove_suffix(1);
        candidate = std::string(kept) + std::string(kEllipsis);
    }
    return candidate;
}

} // namespace TheTovrik
