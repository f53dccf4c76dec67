#pragma once

#include "fields/PropertyPeerCreator.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// The less common properties of a field, made on the first write of any of them.
struct FieldAttributes {
    static constexpr int16_t kDefaultJustify = 1;
    static constexpr int16_t kDefaultResetTime = 10;
    static constexpr int16_t kDefaultManualSupportMask = 2;

    std::string title;
    int32_t titleWidth = 0;
    // -1 left, 0 centre, other right.
    int16_t titleJustify = 0;
    int16_t justify = kDefaultJustify;
    // -1 top, 0 middle, other bottom.
    int16_t align = 0;
    // Ticks of 100 ms.
    int16_t resetTime = kDefaultResetTime;
    int16_t manualSupportMask = kDefaultManualSupportMask;
    // Colour-table indexes; -1 takes the list's.
    int32_t foreColor = -1;
    int32_t backColor = -1;
    int32_t titleForeColor = -1;
    int32_t titleBackColor = -1;
    int16_t fontType = 0;
    // 0 takes the list's.
    int16_t fontSize = 0;
    // Empty takes the list's.
    std::string fontName;
    int32_t fontStyle = -1;
    std::string toolTip;
    PropertyPeerSlot propertyPeer;
};

} // namespace TheTovrik
