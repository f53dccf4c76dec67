#pragma once

#include <cstdint>

namespace TheTovrik {

// The style word fields keep with a font: four font flags and two 4-bit colour indexes. Other
// bits are carried along but mean nothing to the font manager.
struct FontStyle {
    static constexpr uint32_t StrikeOut = 0x1;
    static constexpr uint32_t Underline = 0x2;
    static constexpr uint32_t Italic = 0x4;
    static constexpr uint32_t Bold = 0x8;
    static constexpr uint32_t FontFlags = StrikeOut | Underline | Italic | Bold;

    uint32_t word = 0;

    void GetFlags(bool& bold, bool& italic, bool& underline, bool& strikeOut) const {
        bold = IsBold();
        italic = IsItalic();
        underline = IsUnderline();
        strikeOut = IsStrikeOut();
    }
    bool IsBold() const { return (word & Bold) != 0; }
    bool IsItalic() const { return (word & Italic) != 0; }
    bool IsUnderline() const { return (word & Underline) != 0; }
    bool IsStrikeOut() const { return (word & StrikeOut) != 0; }
    // Text fields read it as the foreground colour of page text.
    int GetBits8To11() const { return static_cast<int>((word >> 8) & 0xF); }
    // Text fields read it as the background colour of page text.
    int GetBits12To15() const { return static_cast<int>((word >> 12) & 0xF); }
};

} // namespace TheTovrik
