#pragma once

namespace TheTovrik {

// The field ids of the keyboards' layouts other than the character keys: what the keyboards handle
// and what their layouts place.
struct KeyBoardKeys {
    static constexpr int kEntryField = 1;
    static constexpr int kBackSpace = 2;
    static constexpr int kShiftLeft = 3;
    static constexpr int kShiftRight = 4;
    static constexpr int kCapsLock = 5;
    static constexpr int kSpace = 6;
    static constexpr int kClear = 7;
    static constexpr int kOk = 8;
    static constexpr int kCancel = 9;
};

} // namespace TheTovrik
