#pragma once

#include <string>

namespace TheTovrik::platform {

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

// What a font is asked for with. A positive height is the character cell (ascent plus
// descent), a negative one the character height without internal leading; 0 asks for the
// default height.
struct LOGFONT {
    int lfHeight = 0;
    int lfWeight = FW_NORMAL;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    std::string lfFaceName;
};

} // namespace TheTovrik::platform
