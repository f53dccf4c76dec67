#pragma once

namespace TheTovrik::FrameMetrics {

// The sizes of the parts the image frames draw themselves: there is no native non-client area
// to measure, so these stand for the desktop's metrics of the same names.
inline constexpr int kCaptionHeight = 20;  // SM_CYCAPTION
inline constexpr int kFrameBorder = 4;     // SM_CXFRAME, SM_CYFRAME
inline constexpr int kBorderLine = 1;      // SM_CYBORDER
inline constexpr int kScrollBar = 16;      // SM_CXVSCROLL, SM_CYHSCROLL
inline constexpr int kCaptionButton = 18;  // SM_CXSIZE, SM_CYSIZE
inline constexpr int kSmallButton = 14;    // SM_CYSMSIZE
inline constexpr int kSmallIcon = 16;      // SM_CXSMICON
inline constexpr int kMinimizedWidth = 160; // SM_CXMINIMIZED
// How far from a corner a press on the border takes the corner.
inline constexpr int kGripLength = 16;

} // namespace TheTovrik::FrameMetrics
