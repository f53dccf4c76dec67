#pragma once

#include <cstdint>

namespace TheTovrik {

// The embedded layout "MessageBox" the program's message box is built from: a text area framed by
// four lines and three push buttons below it, all but the text hidden until the box picks its set.
class MessageBoxLayout {
public:
    static constexpr const char* kName = "MessageBox";

    static constexpr int32_t kLeftButton = 1;
    static constexpr int32_t kMiddleButton = 2;
    static constexpr int32_t kRightButton = 3;
    static constexpr int32_t kText = 4;
    static constexpr int32_t kTopLine = 100;
    static constexpr int32_t kBottomLine = 101;
    static constexpr int32_t kRightLine = 102;
    static constexpr int32_t kLeftLine = 103;

    // Adds the layout to the program's resources; later calls do nothing.
    static void Register();
};

} // namespace TheTovrik
